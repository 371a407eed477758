// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_JNIAPI_H
#define PANTRELLE_TESTS_JNIAPI_H

// The Qt major's JNI API as the tests use it: the major's object and environment types, and
// calls that leave a Java exception pending for the test to see under either major (Qt 6's own
// JNI object clears it inside its calls). They are the bridge's base calls, the thin layer below
// its wrappers; what the tests check of the bridge, they check through the wrappers.
#include "backends/android/jni/javacall_p.h"

using Pantrelle::JniEnvironment;
using Pantrelle::JniObject;
namespace jni = Pantrelle::jni;

#endif
