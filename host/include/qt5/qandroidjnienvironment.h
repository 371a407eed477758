// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QANDROIDJNIENVIRONMENT_H
#define QANDROIDJNIENVIRONMENT_H

#include <jni.h>

#include <QtCore/qglobal.h>

#include "pantrellehost_export.h"

// The calling thread's JNI environment. The first one in a process starts the Java VM; a thread
// that is not yet attached is attached and detached again when it ends.
class PANTRELLE_HOST_EXPORT QAndroidJniEnvironment
{
public:
    QAndroidJniEnvironment();
    ~QAndroidJniEnvironment();

    static JavaVM *javaVM();
    JNIEnv *operator->();
    operator JNIEnv *() const;

private:
    Q_DISABLE_COPY(QAndroidJniEnvironment)
    JNIEnv *jniEnv;
};

#endif
