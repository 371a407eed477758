// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVACALL_P_H
#define PANTRELLE_JAVACALL_P_H

// The bridge's base: the Qt major's JNI object type (JniObject) and environment (JniEnvironment),
// the base of the wrappers (jni::WrappedObject), the application's context, and the one Java
// call that each wrapper operation makes, through jni::callMethod, jni::callObjectMethod,
// jni::callStaticObjectMethod and jni::newObject. Each of those leaves a Java exception that the
// call raised pending, for the exception test that follows it. The wrappers above are the same
// for both majors; only this header's choice differs.
// A JNI call made straight on the environment, whose exception is left for the test, is made on
// jni::threadEnvironment(): Qt 6's environment object clears a pending exception when it is
// destroyed, so none may outlive such a call.

#include <QtGlobal>

#if QT_VERSION_MAJOR == 5
#include "backends/android/jni/javacall_qt5_p.h"
#else
#include "backends/android/jni/javacall_qt6_p.h"
#endif

#endif
