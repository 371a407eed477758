// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVACALL_QT6_P_H
#define PANTRELLE_JAVACALL_QT6_P_H

// Qt 6's JNI API is Qt Core's. QJniObject clears a Java exception inside each of its calls, so the
// exception test that follows a call would never see it: each call is made here through the JNI
// itself, on the object's reference, with the IDs that QJniEnvironment finds (kept in the method
// cache), and its exception stays pending for the test.

#include <QCoreApplication>
#include <QJniEnvironment>
#include <QJniObject>

#include "backends/android/jni/javamethodcache_qt6_p.h"

#include <atomic>
#include <type_traits>

namespace Pantrelle {

using JniObject = QJniObject;
using JniEnvironment = QJniEnvironment;

namespace jni {

// The calling thread's JNI environment, attached if it was not, for a call to be made on it. No
// environment object outlives this: Qt 6's clears a pending exception when it is destroyed, and
// the call's exception must stay pending for the test that follows it. An attached thread's
// environment comes from the VM without one, which also spares each call that object's own
// exception test; a thread that has none yet cannot have an exception pending.
inline JNIEnv *threadEnvironment()
{
    JNIEnv *env = nullptr;
    JavaVM *const vm = JniEnvironment::javaVM();
    if (vm && vm->GetEnv(reinterpret_cast<void **>(&env), JNI_VERSION_1_6) == JNI_OK)
        return env;
    return JniEnvironment().jniEnv();
}

// The Java object of a wrapper, and the method cache's reference to its class once a call has
// found it, so that the wrapper's later calls find their methods without asking the VM. Copies
// keep the reference, as they hold the same object. An object given to a wrapper through
// JniObject's own assignment would keep a class that is not its own: wrappers are assigned as
// wrappers.
class WrappedObject : public JniObject
{
public:
    WrappedObject(const JniObject &object) : JniObject(object) {}
    WrappedObject(jobject object) : JniObject(object) {}
    WrappedObject(const WrappedObject &other) : JniObject(other), m_keptClass(other.keptClass()) {}
    WrappedObject(WrappedObject &&other) noexcept
        : JniObject(static_cast<JniObject &&>(other)), m_keptClass(other.keptClass())
    {
    }
    ~WrappedObject() = default;

    // Qt's template assignment would take a wrapper as a Java value of its own.
    WrappedObject &operator=(const WrappedObject &other)
    {
        JniObject::operator=(static_cast<const JniObject &>(other));
        keepClass(other.keptClass());
        return *this;
    }

    WrappedObject &operator=(WrappedObject &&other) noexcept
    {
        keepClass(other.keptClass());
        JniObject::operator=(static_cast<JniObject &&>(other));
        return *this;
    }

    jclass keptClass() const { return m_keptClass.load(std::memory_order_relaxed); }
    // Threads that call one wrapper at once store the same reference: the cache keeps one a class.
    void keepClass(jclass keptClass) const { m_keptClass.store(keptClass, std::memory_order_relaxed); }

private:
    mutable std::atomic<jclass> m_keptClass{nullptr};
};

namespace detail {

// The method of the object's class; null, with an exception pending, when there is none. A null
// object raises NullPointerException.
inline const CachedMethod *methodOf(JNIEnv *env, const JniObject &object, const char *methodName,
                                    const char *signature)
{
    const jclass clazz = object.objectClass();
    if (!clazz) {
        raise(env, "java/lang/NullPointerException", methodName);
        return nullptr;
    }
    return RecentMethods::objectMethod(env, clazz, methodName, signature);
}

inline const CachedMethod *methodOf(JNIEnv *env, const WrappedObject &object, const char *methodName,
                                    const char *signature)
{
    const jclass keptClass = object.keptClass();
    if (keptClass && object.isValid()) {
        if (const CachedMethod *method = RecentMethods::methodOfKeptClass(keptClass, methodName, signature))
            return method;
    }
    const CachedMethod *method = methodOf(env, static_cast<const JniObject &>(object), methodName, signature);
    if (method)
        object.keepClass(method->clazz);
    return method;
}

// The object a call returned; invalid while the call's exception is pending, when no reference
// may be made.
inline JniObject adoptCallResult(JNIEnv *env, jobject localRef)
{
    if (env->ExceptionCheck()) {
        if (localRef)
            env->DeleteLocalRef(localRef);
        return JniObject();
    }
    return JniObject::fromLocalRef(localRef);
}

// The signature that the Qt call forms from the result type of a call without arguments.
template <typename T> constexpr const char *methodSignatureOf()
{
    if constexpr (std::is_void_v<T>)
        return "()V";
    else if constexpr (std::is_same_v<T, jboolean>)
        return "()Z";
    else if constexpr (std::is_same_v<T, jint>)
        return "()I";
    else if constexpr (std::is_same_v<T, jlong>)
        return "()J";
    else if constexpr (std::is_same_v<T, jstring>)
        return "()Ljava/lang/String;";
    else {
        static_assert(std::is_same_v<T, jbyteArray>, "a result type without a signature here");
        return "()[B";
    }
}

// Qt 6.2 to 6.6 hand the context out as a jobject or as a type convertible to one; later
// releases as a JNI object.
template <typename Context>
JniObject toJniObject(const Context &context)
{
    if constexpr (std::is_convertible_v<Context, jobject>)
        return JniObject(static_cast<jobject>(context));
    else
        return JniObject(context);
}

} // namespace detail

// Object is JniObject or a wrapper (a WrappedObject).
template <typename T, typename Object, typename... Args>
T callMethod(const Object &object, const char *methodName, const char *signature, Args... args)
{
    JNIEnv *const env = threadEnvironment();
    const detail::CachedMethod *method = detail::methodOf(env, object, methodName, signature);
    if (!method)
        return T();
    if constexpr (std::is_void_v<T>) {
        env->CallVoidMethod(object.object(), method->id, args...);
    } else if constexpr (std::is_same_v<T, jboolean>) {
        return env->CallBooleanMethod(object.object(), method->id, args...);
    } else if constexpr (std::is_same_v<T, jint>) {
        return env->CallIntMethod(object.object(), method->id, args...);
    } else {
        static_assert(std::is_same_v<T, jlong>, "a result type without a call here");
        return env->CallLongMethod(object.object(), method->id, args...);
    }
}

template <typename T, typename Object>
T callMethod(const Object &object, const char *methodName)
{
    return callMethod<T>(object, methodName, detail::methodSignatureOf<T>());
}

template <typename Object, typename... Args>
JniObject callObjectMethod(const Object &object, const char *methodName, const char *signature, Args... args)
{
    JNIEnv *const env = threadEnvironment();
    const detail::CachedMethod *method = detail::methodOf(env, object, methodName, signature);
    if (!method)
        return JniObject();
    return detail::adoptCallResult(env, env->CallObjectMethod(object.object(), method->id, args...));
}

template <typename T, typename Object>
JniObject callObjectMethod(const Object &object, const char *methodName)
{
    return callObjectMethod(object, methodName, detail::methodSignatureOf<T>());
}

template <typename... Args>
JniObject callStaticObjectMethod(const char *className, const char *methodName, const char *signature, Args... args)
{
    JNIEnv *const env = threadEnvironment();
    const detail::CachedMethod *method = detail::RecentMethods::staticMethod(env, className, methodName, signature);
    if (!method)
        return JniObject();
    return detail::adoptCallResult(env, env->CallStaticObjectMethod(method->clazz, method->id, args...));
}

template <typename... Args>
JniObject newObject(const char *className, const char *signature, Args... args)
{
    JNIEnv *const env = threadEnvironment();
    const detail::CachedMethod *constructor = detail::RecentMethods::constructor(env, className, signature);
    if (!constructor)
        return JniObject();
    return detail::adoptCallResult(env, env->NewObject(constructor->clazz, constructor->id, args...));
}

inline JniObject newObject(const char *className)
{
    return newObject(className, "()V");
}

// The application's current activity; invalid when there is none. Qt's context is the activity
// while there is one.
inline JniObject currentActivity()
{
    if (!QNativeInterface::QAndroidApplication::isActivityContext())
        return JniObject();
    return detail::toJniObject(QNativeInterface::QAndroidApplication::context());
}

// A context that the process has with or without an activity: Qt's context, the activity or
// the service (or the application's context in later Qt releases).
inline JniObject processContext()
{
    return detail::toJniObject(QNativeInterface::QAndroidApplication::context());
}

} // namespace jni
} // namespace Pantrelle

#endif
