// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_NATIVEMETHODS_P_H
#define PANTRELLEHOST_NATIVEMETHODS_P_H

#include <jni.h>

namespace PantrelleHost {
namespace Internal {

// Gives a host class a native method, then calls the class's static markRegistered(), from which
// on its Java side calls the method; in a VM without the host's native side it never does. A
// failure is reported as a failed lookup and leaves the class without the method.
void registerNativeMethod(JNIEnv *env, const char *className, const JNINativeMethod &method);

}
}

#endif
