// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_QJNIENVIRONMENT_H
#define PANTRELLEHOST_QJNIENVIRONMENT_H

// Not Qt Core's guard: Qt's own qjnienvironment.h, which declares nothing off Android, may be
// included beside this one.

#include <jni.h>

#include <QtCore/qglobal.h>

#include "pantrellehost_export.h"

// The calling thread's JNI environment, as Qt 6 offers it. The first one in a process starts the
// Java VM; a thread that is not yet attached is attached and detached again when it ends. A lookup
// that fails is reported (and counted by the host), its Java error cleared, and answered with null.
class PANTRELLE_HOST_EXPORT QJniEnvironment
{
public:
    QJniEnvironment();
    ~QJniEnvironment();

    bool isValid() const;
    JNIEnv *operator->() const;
    JNIEnv &operator*() const;
    JNIEnv *jniEnv() const;

    // The class, held by the host for the life of the process; the caller does not delete it.
    jclass findClass(const char *className);
    jmethodID findMethod(jclass clazz, const char *methodName, const char *signature);
    jmethodID findStaticMethod(jclass clazz, const char *methodName, const char *signature);
    jfieldID findField(jclass clazz, const char *fieldName, const char *signature);
    jfieldID findStaticField(jclass clazz, const char *fieldName, const char *signature);
    static JavaVM *javaVM();

    enum class OutputMode { Silent, Verbose };

    // True when an exception was pending; it is then cleared, after being described to the error
    // log in the Verbose mode.
    bool checkAndClearExceptions(OutputMode outputMode = OutputMode::Verbose);
    static bool checkAndClearExceptions(JNIEnv *env, OutputMode outputMode = OutputMode::Verbose);

private:
    Q_DISABLE_COPY_MOVE(QJniEnvironment)
    JNIEnv *env;
};

#endif
