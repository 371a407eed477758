// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jniobject_p.h"

#include "faultinjection_p.h"
#include "javavm_p.h"
#include "jnitypes_p.h"
#include "vmdiagnostics_p.h"

#include <cstdarg>
#include <type_traits>

using namespace PantrelleHost::Internal;

QAndroidJniObjectPrivate::QAndroidJniObjectPrivate(jobject globalRef, const ClassEntry *clazz)
    : globalRef(globalRef), m_class(clazz)
{
}

QAndroidJniObjectPrivate::~QAndroidJniObjectPrivate()
{
    if (JNIEnv *env = jniEnvironment())
        deleteGlobalReference(env, globalRef);
}

QAndroidJniObject QAndroidJniObjectPrivate::adoptLocalRef(JNIEnv *env, jobject localRef, const ClassEntry *clazz)
{
    QAndroidJniObject adopted;
    if (!localRef)
        return adopted;
    if (jobject global = newGlobalReference(env, localRef))
        adopted.d = new QAndroidJniObjectPrivate(global, clazz);
    env->DeleteLocalRef(localRef);
    return adopted;
}

QAndroidJniObject QAndroidJniObjectPrivate::adoptCallResult(JNIEnv *env, jobject localRef)
{
    // The checker wants the exception test before the next JNI call, and NewGlobalRef is not
    // allowed while an exception is pending.
    if (!env || env->ExceptionCheck()) {
        if (localRef)
            env->DeleteLocalRef(localRef);
        return QAndroidJniObject();
    }
    return adoptLocalRef(env, localRef);
}

const ClassEntry *QAndroidJniObjectPrivate::objectClass(JNIEnv *env) const
{
    const ClassEntry *clazz = m_class.load(std::memory_order_acquire);
    if (!clazz) {
        // Two threads may race here; both find the same entry.
        clazz = classOf(env, globalRef);
        m_class.store(clazz, std::memory_order_release);
    }
    return clazz;
}

namespace {

using Private = QAndroidJniObjectPrivate;

// As on a device, a call on a null object raises NullPointerException instead of crashing.
const MemberEntry *instanceMember(JNIEnv *env, const Private *d, MemberKind kind, const char *name,
                                  const char *signature)
{
    if (!d) {
        throwJavaException(env, "java/lang/NullPointerException", name);
        return nullptr;
    }
    return findMember(env, d->objectClass(env), kind, name, signature);
}

const ClassEntry *givenClass(JNIEnv *env, jclass clazz, const char *memberName)
{
    if (!env)
        return nullptr;
    if (!clazz) {
        throwJavaException(env, "java/lang/NullPointerException", memberName);
        return nullptr;
    }
    return classEntry(env, clazz);
}

template <typename Call>
auto callJava(JNIEnv *env, Call call) -> decltype(call())
{
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        acknowledgeJavaCall(env);
    } else {
        const auto result = call();
        acknowledgeJavaCall(env);
        return result;
    }
}

template <typename Type>
auto invokeMethod(JNIEnv *env, const Private *d, const char *name, const char *signature, va_list args)
    -> decltype(Type::callMethod(env, nullptr, nullptr, args))
{
    using Result = decltype(Type::callMethod(env, nullptr, nullptr, args));
    if (!env)
        return Result();
    const MemberEntry *method = instanceMember(env, d, MemberKind::Method, name, signature);
    if (!method || injectedExceptionRaised(env, method->owner, name, signature))
        return Result();
    return callJava(env, [&] { return Type::callMethod(env, d->globalRef, method->method, args); });
}

// A class is given either by name or as a ClassEntry; findMember takes both.
template <typename Type, typename ClassKey>
auto invokeStaticMethod(JNIEnv *env, ClassKey clazz, const char *name, const char *signature, va_list args)
    -> decltype(Type::callStaticMethod(env, nullptr, nullptr, args))
{
    using Result = decltype(Type::callStaticMethod(env, nullptr, nullptr, args));
    if (!env || !clazz)
        return Result();
    const MemberEntry *method = findMember(env, clazz, MemberKind::StaticMethod, name, signature);
    if (!method || injectedExceptionRaised(env, method->owner, name, signature))
        return Result();
    return callJava(env, [&] { return Type::callStaticMethod(env, method->owner->clazz, method->method, args); });
}

template <typename ClassKey>
QAndroidJniObject construct(JNIEnv *env, ClassKey clazz, const char *signature, va_list args)
{
    if (!env || !clazz)
        return QAndroidJniObject();
    const MemberEntry *constructor = findMember(env, clazz, MemberKind::Method, "<init>", signature);
    if (!constructor || injectedExceptionRaised(env, constructor->owner, "<init>", signature))
        return QAndroidJniObject();
    jobject object = env->NewObjectV(constructor->owner->clazz, constructor->method, args);
    if (env->ExceptionCheck()) {
        if (object)
            env->DeleteLocalRef(object);
        return QAndroidJniObject();
    }
    return Private::adoptLocalRef(env, object, constructor->owner);
}

template <typename Type>
auto readField(JNIEnv *env, const Private *d, const char *name, const char *signature)
    -> decltype(Type::getField(env, nullptr, nullptr))
{
    using Result = decltype(Type::getField(env, nullptr, nullptr));
    if (!env)
        return Result();
    const MemberEntry *field = instanceMember(env, d, MemberKind::Field, name, signature);
    return field ? Type::getField(env, d->globalRef, field->field) : Result();
}

template <typename Type, typename ClassKey>
auto readStaticField(JNIEnv *env, ClassKey clazz, const char *name, const char *signature)
    -> decltype(Type::getStaticField(env, nullptr, nullptr))
{
    using Result = decltype(Type::getStaticField(env, nullptr, nullptr));
    if (!env || !clazz)
        return Result();
    const MemberEntry *field = findMember(env, clazz, MemberKind::StaticField, name, signature);
    return field ? Type::getStaticField(env, field->owner->clazz, field->field) : Result();
}

}

QAndroidJniObject::QAndroidJniObject() = default;

QAndroidJniObject::QAndroidJniObject(const char *className)
    : QAndroidJniObject(className, JniType<void>::methodSignature)
{
}

QAndroidJniObject::QAndroidJniObject(const char *className, const char *signature, ...)
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    d = construct(env, className, signature, args).d;
    va_end(args);
}

QAndroidJniObject::QAndroidJniObject(jclass clazz)
    : QAndroidJniObject(clazz, JniType<void>::methodSignature)
{
}

QAndroidJniObject::QAndroidJniObject(jclass clazz, const char *signature, ...)
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    d = construct(env, givenClass(env, clazz, "<init>"), signature, args).d;
    va_end(args);
}

QAndroidJniObject::QAndroidJniObject(jobject object)
{
    if (!object)
        return;
    if (JNIEnv *env = jniEnvironment()) {
        if (jobject global = newGlobalReference(env, object))
            d = new QAndroidJniObjectPrivate(global, nullptr);
    }
}

QAndroidJniObject::QAndroidJniObject(const QAndroidJniObject &other) = default;
QAndroidJniObject &QAndroidJniObject::operator=(const QAndroidJniObject &other) = default;
QAndroidJniObject::~QAndroidJniObject() = default;

jobject QAndroidJniObject::object() const
{
    return d ? d->globalRef : nullptr;
}

template <typename T>
T QAndroidJniObject::object() const
{
    return static_cast<T>(object());
}

template <typename T>
T QAndroidJniObject::callMethod(const char *methodName) const
{
    return callMethod<T>(methodName, JniType<T>::methodSignature);
}

template <typename T>
T QAndroidJniObject::callMethod(const char *methodName, const char *signature, ...) const
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    if constexpr (std::is_void_v<T>) {
        invokeMethod<JniType<T>>(env, d.data(), methodName, signature, args);
        va_end(args);
    } else {
        const T result = invokeMethod<JniType<T>>(env, d.data(), methodName, signature, args);
        va_end(args);
        return result;
    }
}

template <typename T>
QAndroidJniObject QAndroidJniObject::callObjectMethod(const char *methodName) const
{
    return callObjectMethod(methodName, JniType<T>::methodSignature);
}

QAndroidJniObject QAndroidJniObject::callObjectMethod(const char *methodName, const char *signature, ...) const
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    jobject result = invokeMethod<JniObjectType>(env, d.data(), methodName, signature, args);
    va_end(args);
    return QAndroidJniObjectPrivate::adoptCallResult(env, result);
}

template <typename T>
T QAndroidJniObject::callStaticMethod(const char *className, const char *methodName)
{
    return callStaticMethod<T>(className, methodName, JniType<T>::methodSignature);
}

template <typename T>
T QAndroidJniObject::callStaticMethod(const char *className, const char *methodName, const char *signature, ...)
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    if constexpr (std::is_void_v<T>) {
        invokeStaticMethod<JniType<T>>(env, className, methodName, signature, args);
        va_end(args);
    } else {
        const T result = invokeStaticMethod<JniType<T>>(env, className, methodName, signature, args);
        va_end(args);
        return result;
    }
}

template <typename T>
T QAndroidJniObject::callStaticMethod(jclass clazz, const char *methodName)
{
    return callStaticMethod<T>(clazz, methodName, JniType<T>::methodSignature);
}

template <typename T>
T QAndroidJniObject::callStaticMethod(jclass clazz, const char *methodName, const char *signature, ...)
{
    JNIEnv *env = jniEnvironment();
    const ClassEntry *entry = givenClass(env, clazz, methodName);
    va_list args;
    va_start(args, signature);
    if constexpr (std::is_void_v<T>) {
        invokeStaticMethod<JniType<T>>(env, entry, methodName, signature, args);
        va_end(args);
    } else {
        const T result = invokeStaticMethod<JniType<T>>(env, entry, methodName, signature, args);
        va_end(args);
        return result;
    }
}

template <typename T>
QAndroidJniObject QAndroidJniObject::callStaticObjectMethod(const char *className, const char *methodName)
{
    return callStaticObjectMethod(className, methodName, JniType<T>::methodSignature);
}

QAndroidJniObject QAndroidJniObject::callStaticObjectMethod(const char *className, const char *methodName,
                                                            const char *signature, ...)
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    jobject result = invokeStaticMethod<JniObjectType>(env, className, methodName, signature, args);
    va_end(args);
    return QAndroidJniObjectPrivate::adoptCallResult(env, result);
}

template <typename T>
QAndroidJniObject QAndroidJniObject::callStaticObjectMethod(jclass clazz, const char *methodName)
{
    return callStaticObjectMethod(clazz, methodName, JniType<T>::methodSignature);
}

QAndroidJniObject QAndroidJniObject::callStaticObjectMethod(jclass clazz, const char *methodName,
                                                            const char *signature, ...)
{
    JNIEnv *env = jniEnvironment();
    const ClassEntry *entry = givenClass(env, clazz, methodName);
    va_list args;
    va_start(args, signature);
    jobject result = invokeStaticMethod<JniObjectType>(env, entry, methodName, signature, args);
    va_end(args);
    return QAndroidJniObjectPrivate::adoptCallResult(env, result);
}

template <typename T>
T QAndroidJniObject::getStaticField(const char *className, const char *fieldName)
{
    JNIEnv *env = jniEnvironment();
    return readStaticField<JniType<T>>(env, className, fieldName, JniType<T>::fieldSignature);
}

template <typename T>
T QAndroidJniObject::getStaticField(jclass clazz, const char *fieldName)
{
    JNIEnv *env = jniEnvironment();
    return readStaticField<JniType<T>>(env, givenClass(env, clazz, fieldName), fieldName,
                                       JniType<T>::fieldSignature);
}

QAndroidJniObject QAndroidJniObject::getStaticObjectField(const char *className, const char *fieldName,
                                                          const char *signature)
{
    JNIEnv *env = jniEnvironment();
    jobject value = readStaticField<JniObjectType>(env, className, fieldName, signature);
    return QAndroidJniObjectPrivate::adoptLocalRef(env, value);
}

template <typename T>
QAndroidJniObject QAndroidJniObject::getStaticObjectField(const char *className, const char *fieldName)
{
    return getStaticObjectField(className, fieldName, JniType<T>::fieldSignature);
}

QAndroidJniObject QAndroidJniObject::getStaticObjectField(jclass clazz, const char *fieldName, const char *signature)
{
    JNIEnv *env = jniEnvironment();
    jobject value = readStaticField<JniObjectType>(env, givenClass(env, clazz, fieldName), fieldName, signature);
    return QAndroidJniObjectPrivate::adoptLocalRef(env, value);
}

template <typename T>
T QAndroidJniObject::getField(const char *fieldName) const
{
    return readField<JniType<T>>(jniEnvironment(), d.data(), fieldName, JniType<T>::fieldSignature);
}

QAndroidJniObject QAndroidJniObject::getObjectField(const char *fieldName, const char *signature) const
{
    JNIEnv *env = jniEnvironment();
    return QAndroidJniObjectPrivate::adoptLocalRef(env, readField<JniObjectType>(env, d.data(), fieldName, signature));
}

template <typename T>
QAndroidJniObject QAndroidJniObject::getObjectField(const char *fieldName) const
{
    return getObjectField(fieldName, JniType<T>::fieldSignature);
}

QAndroidJniObject QAndroidJniObject::fromString(const QString &string)
{
    JNIEnv *env = jniEnvironment();
    if (!env)
        return QAndroidJniObject();
    jstring javaString = env->NewString(reinterpret_cast<const jchar *>(string.utf16()), string.size());
    // NewString fails only when the VM is out of memory, leaving OutOfMemoryError pending.
    return QAndroidJniObjectPrivate::adoptLocalRef(env, javaString, findClass(env, "java/lang/String"));
}

QAndroidJniObject QAndroidJniObject::fromLocalRef(jobject localRef)
{
    JNIEnv *env = jniEnvironment();
    if (!env)
        return QAndroidJniObject();
    return QAndroidJniObjectPrivate::adoptLocalRef(env, localRef);
}

QString QAndroidJniObject::toString() const
{
    // As in Qt, an invalid object is an empty string, without an exception.
    if (!isValid())
        return QString();
    const QAndroidJniObject text = callObjectMethod<jstring>("toString");
    if (!text.isValid())
        return QString();
    JNIEnv *env = jniEnvironment();
    auto javaString = static_cast<jstring>(text.object());
    const jsize length = env->GetStringLength(javaString);
    const jchar *characters = env->GetStringChars(javaString, nullptr);
    if (!characters)
        return QString();
    const QString result(reinterpret_cast<const QChar *>(characters), length);
    env->ReleaseStringChars(javaString, characters);
    return result;
}

bool QAndroidJniObject::isValid() const
{
    return d && d->globalRef;
}

bool QAndroidJniObject::isClassAvailable(const char *className)
{
    JNIEnv *env = jniEnvironment();
    return env && findClassIfAvailable(env, className);
}

bool operator==(const QAndroidJniObject &left, const QAndroidJniObject &right)
{
    JNIEnv *env = jniEnvironment();
    return env ? env->IsSameObject(left.object(), right.object()) : left.object() == right.object();
}

bool operator!=(const QAndroidJniObject &left, const QAndroidJniObject &right)
{
    return !(left == right);
}

#define PANTRELLE_HOST_INSTANTIATE_CALLS(T)                                                                 \
    template T QAndroidJniObject::callMethod<T>(const char *) const;                                        \
    template T QAndroidJniObject::callMethod<T>(const char *, const char *, ...) const;                     \
    template T QAndroidJniObject::callStaticMethod<T>(const char *, const char *);                          \
    template T QAndroidJniObject::callStaticMethod<T>(const char *, const char *, const char *, ...);       \
    template T QAndroidJniObject::callStaticMethod<T>(jclass, const char *);                                \
    template T QAndroidJniObject::callStaticMethod<T>(jclass, const char *, const char *, ...);
#define PANTRELLE_HOST_INSTANTIATE_FIELDS(T)                                                                \
    template T QAndroidJniObject::getField<T>(const char *) const;                                          \
    template T QAndroidJniObject::getStaticField<T>(const char *, const char *);                            \
    template T QAndroidJniObject::getStaticField<T>(jclass, const char *);
// Clang gives an instantiation the visibility of its template arguments, and jni.h's object types
// are hidden under -fvisibility=hidden, so these need the export spelled out.
#define PANTRELLE_HOST_INSTANTIATE_OBJECT_CALLS(T)                                                          \
    template PANTRELLE_HOST_EXPORT T QAndroidJniObject::object<T>() const;                                  \
    template PANTRELLE_HOST_EXPORT QAndroidJniObject QAndroidJniObject::callObjectMethod<T>(const char *) const; \
    template PANTRELLE_HOST_EXPORT QAndroidJniObject                                                        \
    QAndroidJniObject::callStaticObjectMethod<T>(const char *, const char *);                               \
    template PANTRELLE_HOST_EXPORT QAndroidJniObject QAndroidJniObject::callStaticObjectMethod<T>(jclass, const char *); \
    template PANTRELLE_HOST_EXPORT QAndroidJniObject                                                        \
    QAndroidJniObject::getStaticObjectField<T>(const char *, const char *);                                 \
    template PANTRELLE_HOST_EXPORT QAndroidJniObject QAndroidJniObject::getObjectField<T>(const char *) const;

PANTRELLE_HOST_INSTANTIATE_CALLS(void)
PANTRELLE_HOST_FOR_EACH_PRIMITIVE_TYPE(PANTRELLE_HOST_INSTANTIATE_CALLS)
PANTRELLE_HOST_FOR_EACH_PRIMITIVE_TYPE(PANTRELLE_HOST_INSTANTIATE_FIELDS)
PANTRELLE_HOST_FOR_EACH_DESCRIBED_OBJECT_TYPE(PANTRELLE_HOST_INSTANTIATE_OBJECT_CALLS)
// A jarray has no descriptor of its own; it can only be taken out of an object.
template PANTRELLE_HOST_EXPORT jarray QAndroidJniObject::object<jarray>() const;
