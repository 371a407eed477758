// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// The same call with the headers spelled under their Qt module, as much Android code has them.
#include <QtCore/QString>

#if QT_VERSION_MAJOR == 5
#include <QtAndroidExtras/QAndroidJniEnvironment>
#include <QtAndroidExtras/QAndroidJniObject>
using JniObject = QAndroidJniObject;
using JniEnvironment = QAndroidJniEnvironment;
#else
#include <QtCore/QJniEnvironment>
#include <QtCore/QJniObject>
using JniObject = QJniObject;
using JniEnvironment = QJniEnvironment;
#endif

QString valueOfThroughModuleHeaders(int value)
{
    const JniObject text =
            JniObject::callStaticObjectMethod("java/lang/String", "valueOf", "(I)Ljava/lang/String;", jint(value));
    JniEnvironment env;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return QString();
    }
    return text.toString();
}
