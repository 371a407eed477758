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

int addInjectionRule(const char *methodName, const char *signature, Repeat repeat, const char *className,
                     const char *exceptionClass);
void removeInjectionRule(int id);
void removeAllInjectionRules();

extern std::atomic<int> injectionRuleCount;

// True when a test asked this call to fail, after raising the exception it asked for. className is
// the JNI name of the object's or the static member's class; null when there is none.
bool raiseMatchingInjectedException(JNIEnv *env, const char *className, const char *methodName,
                                    const char *signature);

}
}

#endif
