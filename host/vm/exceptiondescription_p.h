// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_EXCEPTIONDESCRIPTION_P_H
#define PANTRELLEHOST_EXCEPTIONDESCRIPTION_P_H

#include <QtCore/qloggingcategory.h>
#include <QtCore/qstring.h>

#include <jni.h>

namespace PantrelleHost {
namespace Internal {

// "pantrelle.host.vm": where the host puts what a device's VM writes to the system log, the
// descriptions of Java exceptions that native code asks for. Its messages are debug messages,
// off unless a logging rule turns them on (QT_LOGGING_RULES="pantrelle.host.vm.debug=true").
Q_DECLARE_LOGGING_CATEGORY(vmLog)

// Looks up the Java side of the descriptions once, on the thread that starts the VM, where the
// host's classes are found; false, with the lookup failure reported, when they are missing.
bool prepareExceptionDescriptions(JNIEnv *env);

// Takes the pending exception and gives what the VM's ExceptionDescribe prints for it: the
// thread line and the stack trace. Empty without a pending exception and for a ThreadDeath.
QString takeExceptionDescription(JNIEnv *env);

// From the VM's start on, ExceptionDescribe, called by whatever code, writes the description to
// the host's log, where a device's VM writes it to the system log, not to the process's standard
// error. Called once, by the thread that created the VM.
void interceptExceptionDescriptions(JavaVM *vm);

}
}

#endif
