// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVALANG_P_H
#define PANTRELLE_JAVALANG_P_H

#include <pantrelle/pantrelle_export.h>

#include "backends/android/jni/javacall_p.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <atomic>
#include <limits>
#include <QStringList>

namespace Pantrelle {

// What a Java exception was, kept after it has been cleared, for a caller that must tell one
// failure from another. A failure result alone says only that the call threw.
struct JavaException
{
    // For the exception and then each of its causes: the binary names of its class and of every
    // superclass up to java.lang.Throwable ("java.security.ProviderException").
    QList<QStringList> classChain;
    // From the first android.security.KeyStoreException among them (API 33 on): its public error
    // code (0 without one) and whether the same operation may succeed when tried again later.
    int keyStoreErrorCode = 0;
    bool transientFailure = false;

    // Whether the exception itself is of the class or a subclass of it.
    bool isA(const char *className) const;
    // Whether the exception or one of its causes is.
    bool isOrIsCausedBy(const char *className) const;
    bool hasKeyStoreException() const;
};

namespace java {
namespace lang {

class PANTRELLE_EXPORT Object : public jni::WrappedObject
{
public:
    Object(const JniObject &object) : jni::WrappedObject(object) {}
    Object(jobject object) : jni::WrappedObject(object) {}

    // True when no Java exception was pending; otherwise describes it to the error log, clears
    // it and returns false. Run once after every Java call, so none is left pending.
    static bool handleExceptions();
    // As handleExceptions(), for a call of a member or class that a later API level brought: a
    // LinkageError (NoSuchMethodError, NoSuchFieldError, NoClassDefFoundError) says only that the
    // device lacks it, and is cleared without a description, so that every job on an older
    // device does not log one.
    static bool handleAbsentMember();
    // The last exception that handleExceptions() cleared on the calling thread. Read it right
    // after the failed call: the next failure replaces it.
    static JavaException lastException();
};

class PANTRELLE_EXPORT Class : public Object
{
public:
    Class(const JniObject &object) : Object(object) {}
    Class(jobject object) : Object(object) {}

    // The class of that JNI name ("android/security/keystore/KeyInfo"), found as the bridge finds
    // every class; invalid, with NoClassDefFoundError cleared, where the platform has no such
    // class: a class of a later API level, for example.
    // laterLevel: the class arrived after the lowest API level, and its absence is an answer
    // (see handleAbsentMember()).
    static Class find(const char *className, bool laterLevel = false);
    bool isInstance(const Object &object) const;
};

// A class of the platform, found on first use and kept for the life of the process, as the Qt 6
// base keeps its classes: a job asks for it every time. A lookup that fails is not kept, so the
// next one tries again.
class KeptClass
{
public:
    KeptClass(const char *className, bool laterLevel) : className(className), laterLevel(laterLevel) {}
    Class get();

private:
    const char *const className;
    const bool laterLevel;
    QMutex mutex;
    Class kept = Class(nullptr);
};

} // namespace lang
} // namespace java

// A new Java byte[] holding a copy of bytes. Invalid, with the OutOfMemoryError left pending for
// the caller's exception test, when the array cannot be created.
JniObject toJavaByteArray(const QByteArray &bytes);
// A new zero-filled Java byte[] of length, for Java to fill; invalid as above when it cannot be made.
JniObject newJavaByteArray(int length);

// The static int field of a Java class, as an int call answers: -1 with *ok false when the class
// or field is missing, as a constant of a later API level is.
int staticIntField(const char *className, const char *fieldName, bool *ok = nullptr);

// The same for a constant, read once and kept in *kept, which starts as constantNotRead: a
// constant never changes, and a job reads several. A field that is missing is not kept.
constexpr int constantNotRead = std::numeric_limits<int>::min();
int constantIntField(const char *className, const char *fieldName, std::atomic<int> *kept, bool *ok = nullptr);

// A new Java String[] of strings; invalid, with the exception left pending, when it cannot be made.
JniObject toJavaStringArray(const QStringList &strings);

// The results of each kind of call, from what the one Java call returned and the exception test
// that follows it. The call is an argument, so it is always made before the test.
template <typename Wrapper>
Wrapper objectCallResult(const JniObject &result)
{
    // Either major's call makes its object only after testing that the call raised nothing, so a
    // valid object needs no second test. Two returns rather than a conditional, which would copy
    // the result once more.
    if (result.isValid())
        return Wrapper(result);
    java::lang::Object::handleExceptions();
    return Wrapper(JniObject());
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

// The same kinds for members of later API levels (see handleAbsentMember()).
template <typename Wrapper>
Wrapper laterMemberObjectResult(const JniObject &result)
{
    return Wrapper(java::lang::Object::handleAbsentMember() ? result : JniObject());
}

inline bool laterMemberBooleanResult(jboolean result)
{
    return java::lang::Object::handleAbsentMember() && result;
}

inline int laterMemberIntResult(jint result, bool *ok = nullptr)
{
    const bool passed = java::lang::Object::handleAbsentMember();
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
