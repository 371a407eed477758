// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_JNIFUNCTIONTABLE_P_H
#define PANTRELLEHOST_JNIFUNCTIONTABLE_P_H

#include <jni.h>
#include <jvmti.h>

namespace PantrelleHost {
namespace Internal {

// Changes entries of the JNI function table in force, that of every thread, the JNI checker's
// when it runs: what the host puts in front of the VM reaches every caller, whichever API it
// uses. On failure, a critical message ends with otherwise, what the process goes without.
void replaceJniFunctions(JavaVM *vm, void (*replace)(jniNativeInterface *table), const char *otherwise);

// The VM's own entries, kept at the first replacement; replaced entries forward to them.
extern JNINativeInterface_ vmJniFunctions;

// The JVMTI environment the table was replaced through; null before the first replacement.
jvmtiEnv *jvmtiEnvironment();

}
}

#endif
