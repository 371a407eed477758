// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jni/javareference_p.h"

#include "vm/vmdiagnostics_p.h"

namespace PantrelleHost {
namespace Internal {

JavaReference::JavaReference(jobject globalRef, const ClassEntry *clazz)
    : globalRef(globalRef), m_class(clazz)
{
}

JavaReference::~JavaReference()
{
    if (JNIEnv *env = jniEnvironment())
        deleteGlobalReference(env, globalRef);
}

const ClassEntry *JavaReference::objectClass(JNIEnv *env) const
{
    const ClassEntry *clazz = m_class.load(std::memory_order_acquire);
    if (!clazz) {
        // Two threads may race here; both find the same entry.
        clazz = classOf(env, globalRef);
        m_class.store(clazz, std::memory_order_release);
    }
    return clazz;
}

jobject globalFromLocalRef(JNIEnv *env, jobject localRef)
{
    if (!localRef)
        return nullptr;
    jobject global = newGlobalReference(env, localRef);
    env->DeleteLocalRef(localRef);
    return global;
}

jobject globalFromCallResult(JNIEnv *env, jobject localRef)
{
    // The checker wants the exception test before the next JNI call, and NewGlobalRef is not
    // allowed while an exception is pending.
    if (!env || env->ExceptionCheck()) {
        if (localRef)
            env->DeleteLocalRef(localRef);
        return nullptr;
    }
    return globalFromLocalRef(env, localRef);
}

const MemberEntry *instanceMember(JNIEnv *env, const JavaReference *d, MemberKind kind, const char *name,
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

void throwJavaException(JNIEnv *env, const char *exceptionClass, const char *message)
{
    if (env->ExceptionCheck())
        return;
    jclass clazz = env->FindClass(exceptionClass);
    // A missing exception class leaves NoClassDefFoundError pending, which serves as well.
    if (!clazz)
        return;
    env->ThrowNew(clazz, message);
    env->DeleteLocalRef(clazz);
}

}
}
