// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/javastring_p.h"

namespace PantrelleHost {
namespace Internal {

jobject newJavaString(JNIEnv *env, const QString &text)
{
    return env->NewString(reinterpret_cast<const jchar *>(text.utf16()), text.size());
}

QString stringText(JNIEnv *env, jstring javaString)
{
    if (!env || !javaString)
        return QString();
    const jsize length = env->GetStringLength(javaString);
    const jchar *characters = env->GetStringChars(javaString, nullptr);
    if (!characters)
        return QString();
    const QString text(reinterpret_cast<const QChar *>(characters), length);
    env->ReleaseStringChars(javaString, characters);
    return text;
}

}
}
