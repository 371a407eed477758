// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/javaio_p.h"

namespace Pantrelle {
namespace java {
namespace io {

int InputStream::read() const
{
    return read(nullptr);
}

int InputStream::read(bool *ok) const
{
    return intCallResult(jni::callMethod<jint>(*this, "read"), ok);
}

bool OutputStream::write(const QByteArray &bytes) const
{
    callWithJavaByteArray(bytes, [this](jbyteArray array) { jni::callMethod<void>(*this, "write", "([B)V", array); });
    return voidCallResult();
}

bool OutputStream::close() const
{
    jni::callMethod<void>(*this, "close");
    return voidCallResult();
}

bool OutputStream::flush() const
{
    jni::callMethod<void>(*this, "flush");
    return voidCallResult();
}

ByteArrayInputStream::ByteArrayInputStream(const QByteArray &bytes)
    : InputStream(callWithJavaByteArray(bytes, [](jbyteArray array) {
          return jni::newObject("java/io/ByteArrayInputStream", "([B)V", array);
      }))
{
    handleExceptions();
}

ByteArrayOutputStream::ByteArrayOutputStream()
    : OutputStream(jni::newObject("java/io/ByteArrayOutputStream"))
{
    handleExceptions();
}

QByteArray ByteArrayOutputStream::toByteArray() const
{
    return byteArrayCallResult(jni::callObjectMethod<jbyteArray>(*this, "toByteArray"));
}

} // namespace io
} // namespace java
} // namespace Pantrelle
