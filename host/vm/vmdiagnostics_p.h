// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_VMDIAGNOSTICS_P_H
#define PANTRELLEHOST_VMDIAGNOSTICS_P_H

#include <jni.h>

#include <cstdio>
#include <string>

namespace PantrelleHost {
namespace Internal {

// Given to the VM as its "vfprintf" option: keeps a copy of everything the VM prints.
jint JNICALL captureVmOutput(FILE *, const char *format, va_list args);
std::string capturedVmOutput();

// A class, method or field that does not exist: a programming error, reported and counted.
void reportLookupFailure(const char *className, const char *memberName, const char *signature);
int lookupFailures();
void resetDiagnostics();

// Global references made through these are counted, so leaks show in tests.
jobject newGlobalReference(JNIEnv *env, jobject object);
void deleteGlobalReference(JNIEnv *env, jobject object);
int globalReferences();

// With checking on, a process whose VM warned about JNI misuse or that looked up a missing member
// exits with a failure.
void installExitCheck();

// Registered once the VM's library is loaded, so that it runs before that library's own static
// destructors: from then on, what the VM prints is no longer captured or shown.
void silenceVmOutputAtExit();

}
}

#endif
