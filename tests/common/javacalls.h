// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_JAVACALLS_H
#define PANTRELLE_TESTS_JAVACALLS_H

#include <jniapi.h>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <type_traits>

// Java calls that the tests make straight through JNI, independently of the library. Each leaves
// the first Java exception pending for the caller to see, and while one is pending, or an object
// it needs is null, it calls nothing and returns an empty result: calls can be chained, and no
// JNI call follows a pending exception, as the JVM's checker demands.
namespace JavaCalls {

struct JavaException
{
    QString className; // "java.lang.IllegalStateException"; empty when nothing was pending
    QString message;
};

bool exceptionPending();
// Takes the pending Java exception, if any, and clears it.
JavaException takeException();
// Prints the pending Java exception with its stack to standard error and clears it; true when
// there was one.
bool describeAndClearException();
// result, or fallback when a Java exception is pending, which is then described and cleared.
template <typename T>
T unlessExceptionCleared(const T &result, const T &fallback = T())
{
    return describeAndClearException() ? fallback : result;
}

// Calls a method of a void or primitive result, then tests for an exception.
template <typename T, typename... Args>
T checkedCall(const JniObject &object, const char *methodName, const char *signature, Args... args)
{
    if constexpr (std::is_void_v<T>) {
        if (!exceptionPending() && object.isValid()) {
            jni::callMethod<void>(object, methodName, signature, args...);
            exceptionPending();
        }
    } else {
        if (exceptionPending() || !object.isValid())
            return T();
        const T result = jni::callMethod<T>(object, methodName, signature, args...);
        exceptionPending();
        return result;
    }
}
// Calls a method without arguments that returns an object.
JniObject callObject(const JniObject &object, const char *methodName, const char *signature);

JniObject javaString(const QString &text);
JniObject javaDate(qint64 msecsSinceEpoch);
qint64 msecsSinceEpoch(const JniObject &date);
JniObject javaByteArray(const QByteArray &bytes);
QByteArray toByteArray(const JniObject &javaBytes);

// KeyStore "AndroidKeyStore", loaded from the location in force now.
JniObject openKeyStore();
bool containsAlias(const JniObject &keyStore, const QString &alias);
JniObject getEntry(const JniObject &keyStore, const QString &alias);
void deleteEntry(const JniObject &keyStore, const QString &alias);
QStringList aliases(const JniObject &keyStore);
JniObject privateKeyOf(const JniObject &entry);
JniObject certificateOf(const JniObject &entry);
JniObject publicKeyOf(const JniObject &entry);
// Loads the key store afresh and fetches every entry it lists; false, with the reason, when
// loading, listing or any entry fails. Takes the exception that made it fail.
bool keyStoreLoadsWholly(QString *reason, int *entryCount = nullptr);

// "RSA/ECB/PKCS1Padding" of the JDK.
QByteArray rsaEncrypt(const JniObject &publicKey, const QByteArray &plainText);
QByteArray rsaDecrypt(const JniObject &privateKey, const QByteArray &cipherText);
// "AES/GCM/NoPadding" of the JDK with a 128-bit tag.
QByteArray aesGcmDecrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &additionalData,
                         const QByteArray &cipherText);

} // namespace JavaCalls

#endif
