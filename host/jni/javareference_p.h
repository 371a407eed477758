// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_JAVAREFERENCE_P_H
#define PANTRELLEHOST_JAVAREFERENCE_P_H

#include "vm/javastring_p.h"
#include "vm/javavm_p.h"
#include "vm/membercache_p.h"

#include <QtCore/qshareddata.h>

#include <jni.h>

#include <atomic>
#include <cstdarg>
#include <type_traits>

// What both majors' JNI object classes are made of: a shared global reference, and the calls that
// reach Java through it. Every call here leaves a Java exception pending; what to do with it is
// the Qt major's own behaviour, decided by the class that calls these.
namespace PantrelleHost {
namespace Internal {

class JavaReference : public QSharedData
{
public:
    JavaReference(jobject globalRef, const ClassEntry *clazz);
    ~JavaReference();
    Q_DISABLE_COPY(JavaReference)

    // The runtime class, found on the first call that needs it.
    const ClassEntry *objectClass(JNIEnv *env) const;

    const jobject globalRef;

private:
    mutable std::atomic<const ClassEntry *> m_class;
};

// A new global reference for the local one, which is deleted; null for a null reference.
jobject globalFromLocalRef(JNIEnv *env, jobject localRef);
// As globalFromLocalRef for a reference a Java call just returned: null while its exception is
// pending, since no reference may be made then.
jobject globalFromCallResult(JNIEnv *env, jobject localRef);

// As on a device, a call on a null object raises NullPointerException instead of crashing.
const MemberEntry *instanceMember(JNIEnv *env, const JavaReference *d, MemberKind kind, const char *name,
                                  const char *signature);
// The class a caller passed as a jclass; a null one raises NullPointerException.
const ClassEntry *givenClass(JNIEnv *env, jclass clazz, const char *memberName);

template <typename Type>
auto invokeMethod(JNIEnv *env, const JavaReference *d, const char *name, const char *signature, va_list args)
    -> decltype(Type::callMethod(env, nullptr, nullptr, args))
{
    using Result = decltype(Type::callMethod(env, nullptr, nullptr, args));
    if (!env)
        return Result();
    const MemberEntry *method = instanceMember(env, d, MemberKind::Method, name, signature);
    if (!method)
        return Result();
    return Type::callMethod(env, d->globalRef, method->method, args);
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
    if (!method)
        return Result();
    return Type::callStaticMethod(env, method->owner->clazz, method->method, args);
}

// The new object as a global reference, or null with the constructor's exception pending.
template <typename ClassKey>
jobject construct(JNIEnv *env, ClassKey clazz, const char *signature, va_list args,
                  const ClassEntry **objectClass)
{
    if (!env || !clazz)
        return nullptr;
    const MemberEntry *constructor = findMember(env, clazz, MemberKind::Method, "<init>", signature);
    if (!constructor)
        return nullptr;
    *objectClass = constructor->owner;
    return globalFromCallResult(env, env->NewObjectV(constructor->owner->clazz, constructor->method, args));
}

template <typename Type>
auto readField(JNIEnv *env, const JavaReference *d, const char *name, const char *signature)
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

// Raises a Java exception of the class unless one is already pending, which stays the one the
// caller sees.
void throwJavaException(JNIEnv *env, const char *exceptionClass, const char *message);

}
}

#endif
