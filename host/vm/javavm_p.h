// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_JAVAVM_P_H
#define PANTRELLEHOST_JAVAVM_P_H

#include <jni.h>

#include <string>

namespace PantrelleHost {
namespace Internal {

// The process's VM, started on first need; null when it could not be started.
JavaVM *javaVM();
// Why the VM could not be started; empty while it runs. Starts it on first need.
const std::string &vmStartFailure();

// Whether the VM runs with -Xcheck:jni; fixed before the VM starts.
extern bool jniChecking;

// Tells the checker that the exception test after a Java call was made. Leaving the test to the
// caller is the JNI's contract for these calls, but the checker would report every later call as
// one "made without checking exceptions"; a call made while the exception is really pending is
// still reported. Without the checker there is nothing to tell.
inline void acknowledgeJavaCall(JNIEnv *env)
{
    if (jniChecking)
        env->ExceptionCheck();
}

// Cached per thread, so the common case is one thread-local read.
extern __thread JNIEnv *t_jniEnvironment;
JNIEnv *attachCurrentThread();

// The calling thread's environment, attaching the thread when needed; null without a VM.
inline JNIEnv *jniEnvironment()
{
    JNIEnv *env = t_jniEnvironment;
    return __builtin_expect(env != nullptr, 1) ? env : attachCurrentThread();
}

}
}

#endif
