// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "qandroidjniobject.h"

#include "jni/javareference_p.h"
#include "jni/jnitypes_p.h"
#include "vm/vmdiagnostics_p.h"

#include <cstdarg>
#include <type_traits>

using namespace PantrelleHost::Internal;

class QAndroidJniObjectPrivate : public JavaReference
{
public:
    using JavaReference::JavaReference;

    static QAndroidJniObject adopt(jobject globalRef, const ClassEntry *clazz = nullptr)
    {
        QAndroidJniObject adopted;
        if (globalRef)
            adopted.d = new QAndroidJniObjectPrivate(globalRef, clazz);
        return adopted;
    }
};

namespace {

// Qt 5 leaves the exception test after a call to the caller; the checker is told so.
template <typename Call>
auto callJava(JNIEnv *env, Call call) -> decltype(call())
{
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        if (env)
            acknowledgeJavaCall(env);
    } else {
        const auto result = call();
        if (env)
            acknowledgeJavaCall(env);
        return result;
    }
}

template <typename Type>
auto invoke(JNIEnv *env, const JavaReference *d, const char *name, const char *signature, va_list args)
{
    return callJava(env, [&] { return PantrelleHost::Internal::invokeMethod<Type>(env, d, name, signature, args); });
}

template <typename Type, typename ClassKey>
auto invokeStatic(JNIEnv *env, ClassKey clazz, const char *name, const char *signature, va_list args)
{
    return callJava(env, [&] {
        return PantrelleHost::Internal::invokeStaticMethod<Type>(env, clazz, name, signature, args);
    });
}

template <typename ClassKey>
QAndroidJniObject newObject(JNIEnv *env, ClassKey clazz, const char *signature, va_list args)
{
    const ClassEntry *objectClass = nullptr;
    jobject object = PantrelleHost::Internal::construct(env, clazz, signature, args, &objectClass);
    return QAndroidJniObjectPrivate::adopt(object, objectClass);
}

QAndroidJniObject adoptCallResult(JNIEnv *env, jobject localRef)
{
    return QAndroidJniObjectPrivate::adopt(globalFromCallResult(env, localRef));
}

QAndroidJniObject adoptLocalRef(JNIEnv *env, jobject localRef, const ClassEntry *clazz = nullptr)
{
    return QAndroidJniObjectPrivate::adopt(globalFromLocalRef(env, localRef), clazz);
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
    d = newObject(env, className, signature, args).d;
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
    d = newObject(env, givenClass(env, clazz, "<init>"), signature, args).d;
    va_end(args);
}

QAndroidJniObject::QAndroidJniObject(jobject object)
{
    if (!object)
        return;
    if (JNIEnv *env = jniEnvironment())
        d = QAndroidJniObjectPrivate::adopt(newGlobalReference(env, object)).d;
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
        invoke<JniType<T>>(env, d.data(), methodName, signature, args);
        va_end(args);
    } else {
        const T result = invoke<JniType<T>>(env, d.data(), methodName, signature, args);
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
    jobject result = invoke<JniObjectType>(env, d.data(), methodName, signature, args);
    va_end(args);
    return adoptCallResult(env, result);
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
        invokeStatic<JniType<T>>(env, className, methodName, signature, args);
        va_end(args);
    } else {
        const T result = invokeStatic<JniType<T>>(env, className, methodName, signature, args);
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
        invokeStatic<JniType<T>>(env, entry, methodName, signature, args);
        va_end(args);
    } else {
        const T result = invokeStatic<JniType<T>>(env, entry, methodName, signature, args);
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
    jobject result = invokeStatic<JniObjectType>(env, className, methodName, signature, args);
    va_end(args);
    return adoptCallResult(env, result);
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
    jobject result = invokeStatic<JniObjectType>(env, entry, methodName, signature, args);
    va_end(args);
    return adoptCallResult(env, result);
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
    return adoptLocalRef(env, value);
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
    return adoptLocalRef(env, value);
}

template <typename T>
T QAndroidJniObject::getField(const char *fieldName) const
{
    return readField<JniType<T>>(jniEnvironment(), d.data(), fieldName, JniType<T>::fieldSignature);
}

QAndroidJniObject QAndroidJniObject::getObjectField(const char *fieldName, const char *signature) const
{
    JNIEnv *env = jniEnvironment();
    return adoptLocalRef(env, readField<JniObjectType>(env, d.data(), fieldName, signature));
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
    return adoptLocalRef(env, newJavaString(env, string), findClass(env, "java/lang/String"));
}

QAndroidJniObject QAndroidJniObject::fromLocalRef(jobject localRef)
{
    JNIEnv *env = jniEnvironment();
    if (!env)
        return QAndroidJniObject();
    return adoptLocalRef(env, localRef);
}

QString QAndroidJniObject::toString() const
{
    // As in Qt, an invalid object is an empty string, without an exception.
    if (!isValid())
        return QString();
    const QAndroidJniObject text = callObjectMethod<jstring>("toString");
    if (!text.isValid())
        return QString();
    return stringText(jniEnvironment(), text.object<jstring>());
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
