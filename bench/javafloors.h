// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_JAVAFLOORS_H
#define PANTRELLE_BENCH_JAVAFLOORS_H

#include "backends/android/jni/javacall_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The Java work of each job done by one static Java method (org.pantrelle.bench.Floors), called
// through raw JNI with IDs looked up once. The class comes from its own jar through a class loader
// made for it, so the host platform is used as it is. A failed call describes its exception and
// gives a null array or false.
class JavaFloors
{
public:
    JavaFloors();

    bool isValid() const;

    QByteArray read(const QString &alias, const QByteArray &ciphertext) const;
    QByteArray write(const QString &alias, const QByteArray &plaintext) const;
    QByteArray firstWrite(const QString &alias, const QByteArray &plaintext) const;
    bool deleteEntry(const QString &alias) const;
    // The number of aliases that begin with prefix; -1 on failure.
    int countAliases(const QString &prefix) const;
    bool deleteAll(const QStringList &aliases) const;
    // Preparation, not a floor: each of aliases gets the key pair of template.
    bool copyKeyPair(const QString &templateAlias, const QStringList &aliases) const;
    // The same Java work as a protected entry's read and write, KeyInfo included.
    QByteArray protectedRead(const QString &alias, const QByteArray &payload) const;
    QByteArray protectedWrite(const QString &alias, const QByteArray &plaintext) const;
    // The API level the host plays, for the protected rows; resetApiLevel() returns to the default.
    void playApiLevel(int level) const;
    void resetApiLevel() const;
    // The value that the VM runs with of one of its options ("TieredStopAtLevel"); empty when it
    // has no such option.
    QString vmOption(const QString &name) const;

private:
    Pantrelle::JniObject floorsClass;
    Pantrelle::JniObject context;
    jmethodID readMethod = nullptr;
    jmethodID writeMethod = nullptr;
    jmethodID firstWriteMethod = nullptr;
    jmethodID deleteMethod = nullptr;
    jmethodID countAliasesMethod = nullptr;
    jmethodID deleteAllMethod = nullptr;
    jmethodID copyKeyPairMethod = nullptr;
    jmethodID protectedReadMethod = nullptr;
    jmethodID protectedWriteMethod = nullptr;
    jmethodID playApiLevelMethod = nullptr;
    jmethodID resetApiLevelMethod = nullptr;
};

// Raw JNI as a caller without wrappers writes it: local references, released before returning.
namespace RawJni {
// The thread's JNIEnv behind the Qt major's environment object.
inline JNIEnv *env(Pantrelle::JniEnvironment &environment)
{
    return environment.operator->();
}
jstring newString(JNIEnv *env, const QString &text);
jbyteArray newByteArray(JNIEnv *env, const QByteArray &bytes);
jobjectArray newStringArray(JNIEnv *env, const QStringList &texts);
// The bytes of array, which is released; null when a Java exception is pending, which is
// described and cleared.
QByteArray takeBytes(JNIEnv *env, jbyteArray array);
// False when a Java exception was pending, which is described and cleared.
bool clearException(JNIEnv *env);
}

#endif
