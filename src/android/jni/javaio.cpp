// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/jni/javaio_p.h"

namespace Pantrelle {
namespace java {
namespace io {

int InputStream::read() const
{
    return read(nullptr);
}

int InputStream::read(bool *ok) const
{
    // Java's read() gives 0 to 255 for a byte and -1 at the end of the stream. ok may be null, as
    // the overload above passes it.
    return intCallResult(callMethod<jint>("read"), ok);
}

bool OutputStream::write(const QByteArray &bytes) const
{
    callWithJavaByteArray(bytes, [this](jbyteArray array) { callMethod<void>("write", "([B)V", array); });
    return voidCallResult();
}

bool OutputStream::close() const
{
    callMethod<void>("close");
    return voidCallResult();
}

bool OutputStream::flush() const
{
    callMethod<void>("flush");
    return voidCallResult();
}

ByteArrayInputStream::ByteArrayInputStream(const QByteArray &bytes)
    : InputStream(callWithJavaByteArray(bytes, [](jbyteArray array) {
          return QAndroidJniObject("java/io/ByteArrayInputStream", "([B)V", array);
      }))
{
    // A constructor has no result to report through, so an exception is cleared here, before it
    // can disturb the next JNI call.
    handleExceptions();
}

ByteArrayOutputStream::ByteArrayOutputStream()
    : OutputStream(QAndroidJniObject("java/io/ByteArrayOutputStream"))
{
    handleExceptions();
}

QByteArray ByteArrayOutputStream::toByteArray() const
{
    // A failed call gives an empty array, which looks the same as a stream that nothing was
    // written to.
    return byteArrayCallResult(callObjectMethod<jbyteArray>("toByteArray"));
}

} // namespace io
} // namespace java
} // namespace Pantrelle
