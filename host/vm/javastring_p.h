// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_JAVASTRING_P_H
#define PANTRELLEHOST_JAVASTRING_P_H

#include <QtCore/qstring.h>

#include <jni.h>

namespace PantrelleHost {
namespace Internal {

// A new Java string with the UTF-16 text; null only when the VM is out of memory, with
// OutOfMemoryError pending.
jobject newJavaString(JNIEnv *env, const QString &text);
// The text of a Java string; empty for null.
QString stringText(JNIEnv *env, jstring javaString);

}
}

#endif
