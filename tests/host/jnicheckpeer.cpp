// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Exercises the exit-time JNI check: run with PANTRELLE_HOST_CHECK_JNI=1, it misbehaves in the way
// its argument names and then returns 0, leaving the exit status to the host platform.
#include <pantrellehost/hostplatform.h>

#include <QAndroidJniEnvironment>
#include <QAndroidJniObject>

#include <cstring>

int main(int argc, char **argv)
{
    const char *misuse = argc > 1 ? argv[1] : "";
    QAndroidJniEnvironment env;
    if (std::strcmp(misuse, "missing-method") == 0 || std::strcmp(misuse, "missing-method-reset") == 0) {
        QAndroidJniObject::callStaticMethod<jint>("java/lang/Integer", "noSuchMethod", "()I");
        if (std::strcmp(misuse, "missing-method-reset") == 0)
            PantrelleHost::resetDiagnostics();
    } else if (std::strcmp(misuse, "call-with-exception-pending") == 0) {
        const QAndroidJniObject text = QAndroidJniObject::fromString(QStringLiteral("not a number"));
        QAndroidJniObject::callStaticMethod<jint>("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I",
                                                  text.object());
        // The JNI forbids this call while parseInt's exception is pending; the checker says so.
        env->FindClass("java/lang/String");
        env->ExceptionClear();
    } else {
        const QAndroidJniObject text = QAndroidJniObject::fromString(QStringLiteral("fine"));
        text.callMethod<jint>("length");
    }
    return 0;
}
