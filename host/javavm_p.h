#ifndef PANTRELLEHOST_JAVAVM_P_H
#define PANTRELLEHOST_JAVAVM_P_H

#include <jni.h>

namespace PantrelleHost {
namespace Internal {

// The process's VM, started on first need; null when it could not be started.
JavaVM *javaVM();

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
