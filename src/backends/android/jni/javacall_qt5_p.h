// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVACALL_QT5_P_H
#define PANTRELLE_JAVACALL_QT5_P_H

// Qt 5's JNI API is Qt Android Extras'. Its calls leave a Java exception pending for the caller,
// so each call is just the call of QAndroidJniObject.

#include <QAndroidJniEnvironment>
#include <QAndroidJniObject>
#include <QtAndroid>

namespace Pantrelle {

using JniObject = QAndroidJniObject;
using JniEnvironment = QAndroidJniEnvironment;

namespace jni {

// The Java object of a wrapper. Qt 5's calls find their methods themselves.
using WrappedObject = JniObject;

// The calling thread's JNI environment, attached if it was not, for a call to be made on it.
inline JNIEnv *threadEnvironment()
{
    return JniEnvironment();
}

template <typename T, typename... Args>
T callMethod(const JniObject &object, const char *methodName, const char *signature, Args... args)
{
    return object.callMethod<T>(methodName, signature, args...);
}

// A call whose JNI signature the Qt call forms from its result type.
template <typename T>
T callMethod(const JniObject &object, const char *methodName)
{
    return object.callMethod<T>(methodName);
}

template <typename... Args>
JniObject callObjectMethod(const JniObject &object, const char *methodName, const char *signature, Args... args)
{
    return object.callObjectMethod(methodName, signature, args...);
}

template <typename T>
JniObject callObjectMethod(const JniObject &object, const char *methodName)
{
    return object.callObjectMethod<T>(methodName);
}

template <typename... Args>
JniObject callStaticObjectMethod(const char *className, const char *methodName, const char *signature, Args... args)
{
    return JniObject::callStaticObjectMethod(className, methodName, signature, args...);
}

template <typename... Args>
JniObject newObject(const char *className, const char *signature, Args... args)
{
    return JniObject(className, signature, args...);
}

inline JniObject newObject(const char *className)
{
    return JniObject(className);
}

// The application's current activity; invalid when there is none.
inline JniObject currentActivity()
{
    return QtAndroid::androidActivity();
}

// A context that the process has with or without an activity: the activity or the service.
inline JniObject processContext()
{
    return QtAndroid::androidContext();
}

} // namespace jni
} // namespace Pantrelle

#endif
