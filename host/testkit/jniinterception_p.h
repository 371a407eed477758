// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_JNIINTERCEPTION_P_H
#define PANTRELLEHOST_JNIINTERCEPTION_P_H

#include <jni.h>

namespace PantrelleHost {
namespace Internal {

// From the first call on, every Java method call and object construction made through the JNI,
// by whatever code and through whichever API, first asks the injection rules whether it must
// fail. The VM's function table is changed through JVMTI, so the calls of Qt's JNI classes, of
// code that calls the JNI directly and of the JNI checker all pass here. Until a test injects
// its first exception, calls go to the VM untouched.
void interceptJavaCalls();

}
}

#endif
