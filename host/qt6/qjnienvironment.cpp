// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "qjnienvironment.h"

#include "vm/javavm_p.h"
#include "vm/membercache_p.h"

using namespace PantrelleHost::Internal;

namespace {

// Qt hands out a class it keeps; the member cache keeps every class for the life of the process.
template <typename Member>
Member memberOf(JNIEnv *env, jclass clazz, MemberKind kind, const char *name, const char *signature,
                Member MemberEntry::*id)
{
    if (!env || !clazz)
        return nullptr;
    const MemberEntry *member = findMember(env, classEntry(env, clazz), kind, name, signature);
    return member ? member->*id : nullptr;
}

}

QJniEnvironment::QJniEnvironment()
    : env(jniEnvironment())
{
}

// As Qt 6's environment does, an exception still pending is described and cleared, so that code
// which leaves one for a later test behind an environment object fails on the host as on a device.
QJniEnvironment::~QJniEnvironment()
{
    checkAndClearExceptions();
}

bool QJniEnvironment::isValid() const
{
    return env != nullptr;
}

JNIEnv *QJniEnvironment::operator->() const
{
    return env;
}

JNIEnv &QJniEnvironment::operator*() const
{
    return *env;
}

JNIEnv *QJniEnvironment::jniEnv() const
{
    return env;
}

jclass QJniEnvironment::findClass(const char *className)
{
    const ClassEntry *entry = env ? PantrelleHost::Internal::findClass(env, className) : nullptr;
    return entry ? entry->clazz : nullptr;
}

jmethodID QJniEnvironment::findMethod(jclass clazz, const char *methodName, const char *signature)
{
    return memberOf(env, clazz, MemberKind::Method, methodName, signature, &MemberEntry::method);
}

jmethodID QJniEnvironment::findStaticMethod(jclass clazz, const char *methodName, const char *signature)
{
    return memberOf(env, clazz, MemberKind::StaticMethod, methodName, signature, &MemberEntry::method);
}

jfieldID QJniEnvironment::findField(jclass clazz, const char *fieldName, const char *signature)
{
    return memberOf(env, clazz, MemberKind::Field, fieldName, signature, &MemberEntry::field);
}

jfieldID QJniEnvironment::findStaticField(jclass clazz, const char *fieldName, const char *signature)
{
    return memberOf(env, clazz, MemberKind::StaticField, fieldName, signature, &MemberEntry::field);
}

JavaVM *QJniEnvironment::javaVM()
{
    return PantrelleHost::Internal::javaVM();
}

bool QJniEnvironment::checkAndClearExceptions(OutputMode outputMode)
{
    return checkAndClearExceptions(env, outputMode);
}

bool QJniEnvironment::checkAndClearExceptions(JNIEnv *env, OutputMode outputMode)
{
    if (!env || !env->ExceptionCheck())
        return false;
    if (outputMode == OutputMode::Verbose)
        env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}
