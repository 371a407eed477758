// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "qandroidjnienvironment.h"

#include "vm/javavm_p.h"

using namespace PantrelleHost::Internal;

QAndroidJniEnvironment::QAndroidJniEnvironment()
    : jniEnv(jniEnvironment())
{
}

// Exceptions stay pending: the caller tests for them, as with the platform's class.
QAndroidJniEnvironment::~QAndroidJniEnvironment() = default;

JavaVM *QAndroidJniEnvironment::javaVM()
{
    return PantrelleHost::Internal::javaVM();
}

JNIEnv *QAndroidJniEnvironment::operator->()
{
    return jniEnv;
}

QAndroidJniEnvironment::operator JNIEnv *() const
{
    return jniEnv;
}
