// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVAIO_P_H
#define PANTRELLE_JAVAIO_P_H

#include "backends/android/jni/javalang_p.h"

#include <QByteArray>

namespace Pantrelle {
namespace java {
namespace io {

class PANTRELLE_EXPORT InputStream : public java::lang::Object
{
public:
    InputStream(const JniObject &object) : Object(object) {}
    InputStream(jobject object) : Object(object) {}

    // The next byte (0 to 255), or -1 at the end of the stream and after a failed read.
    int read() const;
    // The same read; *ok tells a failed read (false) from the end of the stream.
    int read(bool *ok) const;
};

class PANTRELLE_EXPORT OutputStream : public java::lang::Object
{
public:
    OutputStream(const JniObject &object) : Object(object) {}
    OutputStream(jobject object) : Object(object) {}

    bool write(const QByteArray &bytes) const;
    bool close() const;
    bool flush() const;
};

class PANTRELLE_EXPORT ByteArrayInputStream : public InputStream
{
public:
    explicit ByteArrayInputStream(const QByteArray &bytes);
    ByteArrayInputStream(const JniObject &object) : InputStream(object) {}
    ByteArrayInputStream(jobject object) : InputStream(object) {}
};

class PANTRELLE_EXPORT ByteArrayOutputStream : public OutputStream
{
public:
    ByteArrayOutputStream();
    ByteArrayOutputStream(const JniObject &object) : OutputStream(object) {}
    ByteArrayOutputStream(jobject object) : OutputStream(object) {}

    QByteArray toByteArray() const;
};

} // namespace io
} // namespace java
} // namespace Pantrelle

#endif
