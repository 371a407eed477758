// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVALANG_P_H
#define PANTRELLE_JAVALANG_P_H

#include <pantrelle/pantrelle_export.h>

#include "backends/android/jni/javacall_p.h"

#include <QByteArray>
#include <QStringList>

namespace Pantrelle {
namespace java {
namespace lang {

class PANTRELLE_EXPORT Object : public JniObject
{
public:
    Object(const JniObject &object) : JniObject(object) {}
    Object(jobject object) : JniObject(object) {}

    // True when no Java exception was pending; otherwise describes it to the error log, clears
    // it and returns false. Run once after every Java call, so none is left pending.
    static bool handleExceptions();
};

} // namespace lang
} // namespace java

// A new Java byte[] holding a copy of bytes. Invalid, with the OutOfMemoryError left pending for
// the caller's exception test, when the array cannot be created.
JniObject toJavaByteArray(const QByteArray &bytes);
// A new zero-filled Java byte[] of length, for Java to fill; invalid as above when it cannot be made.
JniObject newJavaByteArray(int length);

// The results of each kind of call, from what the one Java call returned and the exception test
// that follows it. The call is an argument, so it is always made before the test.
template <typename Wrapper>
Wrapper objectCallResult(const JniObject &result)
{
    // Two returns rather than a conditional, which would copy the result once more.
    if (!java::lang::Object::handleExceptions())
        return Wrapper(JniObject());
    return Wrapper(result);
}

inline bool voidCallResult()
{
    return java::lang::Object::handleExceptions();
}

inline bool booleanCallResult(jboolean result)
{
    return java::lang::Object::handleExceptions() && result;
}

inline int intCallResult(jint result, bool *ok = nullptr)
{
    const bool passed = java::lang::Object::handleExceptions();
    if (ok)
        *ok = passed;
    return passed ? result : -1;
}

// A copy of the Java byte[] that the call filled or returned; null when the call threw, in which
// case no array is touched.
QByteArray byteArrayCallResult(const JniObject &array);

// The strings of the Java String[] (or Object[] of strings) that the call returned; false when the
// call threw, returned null or an element is not a string.
bool stringArrayCallResult(const JniObject &array, QStringList *strings);

// Makes the Java call that takes the byte[] array, unless that array could not be created: its
// exception is then pending, and no other JNI call may come before the caller's exception test.
template <typename Call>
auto callWithJavaByteArray(const JniObject &array, Call call) -> decltype(call(jbyteArray()))
{
    return array.isValid() ? call(array.object<jbyteArray>()) : decltype(call(jbyteArray()))();
}

template <typename Call>
auto callWithJavaByteArray(const QByteArray &bytes, Call call) -> decltype(call(jbyteArray()))
{
    return callWithJavaByteArray(toJavaByteArray(bytes), call);
}

} // namespace Pantrelle

#endif
