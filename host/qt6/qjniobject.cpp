// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "qjniobject.h"

#include "jni/javareference_p.h"
#include "jni/jnitypes_p.h"
#include "vm/vmdiagnostics_p.h"

#include <cstdarg>
#include <type_traits>

using namespace PantrelleHost::Internal;

class QJniObjectPrivate : public JavaReference
{
public:
    using JavaReference::JavaReference;

    static QJniObject adopt(jobject globalRef, const ClassEntry *clazz = nullptr)
    {
        QJniObject adopted;
        if (globalRef)
            adopted.d = new QJniObjectPrivate(globalRef, clazz);
        return adopted;
    }
};

namespace {

// Qt 6 tests for an exception inside each call: it is described, cleared, and the call answers
// with its default result.
template <typename Result>
Result clearedResult(JNIEnv *env, Result result)
{
    return QJniEnvironment::checkAndClearExceptions(env) ? Result() : result;
}

template <typename Type>
auto invoke(JNIEnv *env, const JavaReference *d, const char *name, const char *signature, va_list args)
{
    if constexpr (std::is_void_v<decltype(invokeMethod<Type>(env, d, name, signature, args))>) {
        invokeMethod<Type>(env, d, name, signature, args);
        QJniEnvironment::checkAndClearExceptions(env);
    } else {
        return clearedResult(env, invokeMethod<Type>(env, d, name, signature, args));
    }
}

template <typename Type, typename ClassKey>
auto invokeStatic(JNIEnv *env, ClassKey clazz, const char *name, const char *signature, va_list args)
{
    if constexpr (std::is_void_v<decltype(invokeStaticMethod<Type>(env, clazz, name, signature, args))>) {
        invokeStaticMethod<Type>(env, clazz, name, signature, args);
        QJniEnvironment::checkAndClearExceptions(env);
    } else {
        return clearedResult(env, invokeStaticMethod<Type>(env, clazz, name, signature, args));
    }
}

// An object a call returned, or an invalid one when the call threw.
QJniObject adoptCallResult(JNIEnv *env, jobject localRef)
{
    jobject global = globalFromCallResult(env, localRef);
    QJniEnvironment::checkAndClearExceptions(env);
    return QJniObjectPrivate::adopt(global);
}

template <typename ClassKey>
QJniObject newObject(JNIEnv *env, ClassKey clazz, const char *signature, va_list args)
{
    const ClassEntry *objectClass = nullptr;
    jobject object = construct(env, clazz, signature, args, &objectClass);
    QJniEnvironment::checkAndClearExceptions(env);
    return QJniObjectPrivate::adopt(object, objectClass);
}

}

QJniObject::QJniObject() = default;

QJniObject::QJniObject(const char *className)
    : QJniObject(className, JniType<void>::methodSignature)
{
}

QJniObject::QJniObject(const char *className, const char *signature, ...)
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    d = newObject(env, className, signature, args).d;
    va_end(args);
}

QJniObject::QJniObject(jclass clazz)
    : QJniObject(clazz, JniType<void>::methodSignature)
{
}

QJniObject::QJniObject(jclass clazz, const char *signature, ...)
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    d = newObject(env, givenClass(env, clazz, "<init>"), signature, args).d;
    va_end(args);
}

QJniObject::QJniObject(jobject globalRef)
{
    if (!globalRef)
        return;
    if (JNIEnv *env = jniEnvironment())
        d = QJniObjectPrivate::adopt(newGlobalReference(env, globalRef)).d;
}

QJniObject::QJniObject(const QJniObject &other) = default;
QJniObject::QJniObject(QJniObject &&other) noexcept = default;
QJniObject &QJniObject::operator=(const QJniObject &other) = default;
QJniObject &QJniObject::operator=(QJniObject &&other) noexcept = default;
QJniObject::~QJniObject() = default;

jobject QJniObject::object() const
{
    return d ? d->globalRef : nullptr;
}

jclass QJniObject::objectClass() const
{
    JNIEnv *env = jniEnvironment();
    const ClassEntry *clazz = d && env ? d->objectClass(env) : nullptr;
    return clazz ? clazz->clazz : nullptr;
}

QByteArray QJniObject::className() const
{
    JNIEnv *env = jniEnvironment();
    const ClassEntry *clazz = d && env ? d->objectClass(env) : nullptr;
    return clazz ? QByteArray::fromStdString(clazz->name) : QByteArray();
}

template <typename T>
T QJniObject::callPrimitiveMethod(const char *methodName, const char *signature, ...) const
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

QJniObject QJniObject::callObjectMethod(const char *methodName, const char *signature, ...) const
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    jobject result = invokeMethod<JniObjectType>(env, d.data(), methodName, signature, args);
    va_end(args);
    return adoptCallResult(env, result);
}

template <typename T>
T QJniObject::callStaticPrimitiveMethod(const char *className, const char *methodName, const char *signature, ...)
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
T QJniObject::callStaticPrimitiveMethod(jclass clazz, const char *methodName, const char *signature, ...)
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

QJniObject QJniObject::callStaticObjectMethod(const char *className, const char *methodName, const char *signature,
                                              ...)
{
    JNIEnv *env = jniEnvironment();
    va_list args;
    va_start(args, signature);
    jobject result = invokeStaticMethod<JniObjectType>(env, className, methodName, signature, args);
    va_end(args);
    return adoptCallResult(env, result);
}

QJniObject QJniObject::callStaticObjectMethod(jclass clazz, const char *methodName, const char *signature, ...)
{
    JNIEnv *env = jniEnvironment();
    const ClassEntry *entry = givenClass(env, clazz, methodName);
    va_list args;
    va_start(args, signature);
    jobject result = invokeStaticMethod<JniObjectType>(env, entry, methodName, signature, args);
    va_end(args);
    return adoptCallResult(env, result);
}

template <typename T>
T QJniObject::getStaticPrimitiveField(const char *className, const char *fieldName)
{
    JNIEnv *env = jniEnvironment();
    return clearedResult(env, readStaticField<JniType<T>>(env, className, fieldName, JniType<T>::fieldSignature));
}

template <typename T>
T QJniObject::getStaticPrimitiveField(jclass clazz, const char *fieldName)
{
    JNIEnv *env = jniEnvironment();
    return clearedResult(env, readStaticField<JniType<T>>(env, givenClass(env, clazz, fieldName), fieldName,
                                                          JniType<T>::fieldSignature));
}

QJniObject QJniObject::getStaticObjectField(const char *className, const char *fieldName, const char *signature)
{
    JNIEnv *env = jniEnvironment();
    return adoptCallResult(env, readStaticField<JniObjectType>(env, className, fieldName, signature));
}

QJniObject QJniObject::getStaticObjectField(jclass clazz, const char *fieldName, const char *signature)
{
    JNIEnv *env = jniEnvironment();
    return adoptCallResult(
            env, readStaticField<JniObjectType>(env, givenClass(env, clazz, fieldName), fieldName, signature));
}

template <typename T>
T QJniObject::getPrimitiveField(const char *fieldName) const
{
    JNIEnv *env = jniEnvironment();
    return clearedResult(env, readField<JniType<T>>(env, d.data(), fieldName, JniType<T>::fieldSignature));
}

QJniObject QJniObject::getObjectField(const char *fieldName, const char *signature) const
{
    JNIEnv *env = jniEnvironment();
    return adoptCallResult(env, readField<JniObjectType>(env, d.data(), fieldName, signature));
}

QJniObject QJniObject::fromString(const QString &string)
{
    JNIEnv *env = jniEnvironment();
    if (!env)
        return QJniObject();
    // NewString fails only when the VM is out of memory; Qt 6 then clears OutOfMemoryError too.
    return adoptCallResult(env, newJavaString(env, string));
}

QJniObject QJniObject::fromLocalRef(jobject localRef)
{
    JNIEnv *env = jniEnvironment();
    if (!env)
        return QJniObject();
    return QJniObjectPrivate::adopt(globalFromLocalRef(env, localRef));
}

QString QJniObject::toString() const
{
    // As in Qt, an invalid object is an empty string, without an exception.
    if (!isValid())
        return QString();
    const QJniObject text = callObjectMethod<jstring>("toString");
    return stringText(jniEnvironment(), text.object<jstring>());
}

bool QJniObject::isValid() const
{
    return d && d->globalRef;
}

bool QJniObject::isClassAvailable(const char *className)
{
    JNIEnv *env = jniEnvironment();
    return env && findClassIfAvailable(env, className);
}

bool operator==(const QJniObject &left, const QJniObject &right)
{
    JNIEnv *env = jniEnvironment();
    return env ? env->IsSameObject(left.object(), right.object()) : left.object() == right.object();
}

bool operator!=(const QJniObject &left, const QJniObject &right)
{
    return !(left == right);
}

#define PANTRELLE_HOST_INSTANTIATE_CALLS(T)                                                                 \
    template PANTRELLE_HOST_EXPORT T QJniObject::callPrimitiveMethod<T>(const char *, const char *, ...) const; \
    template PANTRELLE_HOST_EXPORT T QJniObject::callStaticPrimitiveMethod<T>(const char *, const char *,        \
                                                                              const char *, ...);           \
    template PANTRELLE_HOST_EXPORT T QJniObject::callStaticPrimitiveMethod<T>(jclass, const char *, const char *, \
                                                                              ...);
#define PANTRELLE_HOST_INSTANTIATE_FIELDS(T)                                                                \
    template PANTRELLE_HOST_EXPORT T QJniObject::getPrimitiveField<T>(const char *) const;                  \
    template PANTRELLE_HOST_EXPORT T QJniObject::getStaticPrimitiveField<T>(const char *, const char *);     \
    template PANTRELLE_HOST_EXPORT T QJniObject::getStaticPrimitiveField<T>(jclass, const char *);

PANTRELLE_HOST_INSTANTIATE_CALLS(void)
PANTRELLE_HOST_FOR_EACH_PRIMITIVE_TYPE(PANTRELLE_HOST_INSTANTIATE_CALLS)
PANTRELLE_HOST_FOR_EACH_PRIMITIVE_TYPE(PANTRELLE_HOST_INSTANTIATE_FIELDS)
