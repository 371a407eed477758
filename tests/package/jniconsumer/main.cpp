// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Calls java.lang.String.valueOf(int) through Qt's JNI API, as an application's own Android code
// does, with the headers named by class and by module, and exits 0 only when the VM answered
// "42" to both; says which Qt it ran on. The argument, a settings file for consumers that store
// entries, is not used.
#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#if QT_VERSION_MAJOR == 5
#include <QAndroidJniEnvironment>
#include <QAndroidJniObject>
using JniObject = QAndroidJniObject;
using JniEnvironment = QAndroidJniEnvironment;
#else
#include <QJniEnvironment>
#include <QJniObject>
using JniObject = QJniObject;
using JniEnvironment = QJniEnvironment;
#endif

#include <cstdio>

QString valueOfThroughModuleHeaders(int value);

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const JniObject text =
            JniObject::callStaticObjectMethod("java/lang/String", "valueOf", "(I)Ljava/lang/String;", jint(42));
    JniEnvironment env;
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        std::fprintf(stderr, "String.valueOf(42) threw\n");
        return 1;
    }
    if (text.toString() != QLatin1String("42")) {
        std::fprintf(stderr, "String.valueOf(42) gave '%s'\n", qPrintable(text.toString()));
        return 1;
    }
    if (valueOfThroughModuleHeaders(42) != QLatin1String("42")) {
        std::fprintf(stderr, "String.valueOf(42) failed with the headers named by module\n");
        return 1;
    }
    std::printf("String.valueOf(42) through the host's JNI object on Qt %s\n", qVersion());
    return 0;
}
