// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Exercises the exit-time JNI check: run with PANTRELLE_HOST_CHECK_JNI=1, it misbehaves in the way
// its argument names and then returns 0, leaving the exit status to the host platform. With
// "failed-call" it makes one call that throws, so that its error output shows whether the Qt
// major's JNI object described the exception, and whether the description reached standard error
// through the host's log.
#include "hostjniapi.h"

#include <pantrellehost/hostplatform.h>

#include <cstring>

int main(int argc, char **argv)
{
    const char *misuse = argc > 1 ? argv[1] : "";
    JniEnvironment env;
    if (std::strcmp(misuse, "missing-method") == 0 || std::strcmp(misuse, "missing-method-reset") == 0) {
        JniObject::callStaticMethod<jint>("java/lang/Integer", "noSuchMethod", "()I");
        if (std::strcmp(misuse, "missing-method-reset") == 0)
            PantrelleHost::resetDiagnostics();
    } else if (std::strcmp(misuse, "call-with-exception-pending") == 0) {
        const jclass exceptionClass = env->FindClass("java/lang/IllegalStateException");
        env->ThrowNew(exceptionClass, "left pending");
        // The JNI forbids this call while the exception is pending; the checker says so.
        env->FindClass("java/lang/String");
        env->ExceptionClear();
        env->DeleteLocalRef(exceptionClass);
    } else if (std::strcmp(misuse, "failed-call") == 0) {
        const JniObject text = JniObject::fromString(QStringLiteral("not a number"));
        JniObject::callStaticMethod<jint>("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I", text.object());
        env->ExceptionClear();
    } else {
        const JniObject text = JniObject::fromString(QStringLiteral("fine"));
        text.callMethod<jint>("length");
    }
    return 0;
}
