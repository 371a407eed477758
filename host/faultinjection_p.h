// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_FAULTINJECTION_P_H
#define PANTRELLEHOST_FAULTINJECTION_P_H

#include <jni.h>

#include <pantrellehost/hostplatform.h>

#include <atomic>

namespace PantrelleHost {
namespace Internal {

struct ClassEntry;

int addInjectionRule(const char *methodName, const char *signature, Repeat repeat, const char *className,
                     const char *exceptionClass);
void removeInjectionRule(int id);
void removeAllInjectionRules();

extern std::atomic<int> injectionRuleCount;

bool raiseMatchingInjectedException(JNIEnv *env, const ClassEntry *clazz, const char *methodName,
                                    const char *signature);

// True when a test asked this call to fail; the Java exception is then pending.
inline bool injectedExceptionRaised(JNIEnv *env, const ClassEntry *clazz, const char *methodName,
                                    const char *signature)
{
    if (__builtin_expect(injectionRuleCount.load(std::memory_order_relaxed) == 0, 1))
        return false;
    return raiseMatchingInjectedException(env, clazz, methodName, signature);
}

// Raises a Java exception of the class unless one is already pending, which stays the one the
// caller sees.
void throwJavaException(JNIEnv *env, const char *exceptionClass, const char *message);

}
}

#endif
