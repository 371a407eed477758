// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_JAVACALLS_H
#define PANTRELLE_TESTS_JAVACALLS_H

#include <QAndroidJniObject>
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
T checkedCall(const QAndroidJniObject &object, const char *methodName, const char *signature, Args... args)
{
    if constexpr (std::is_void_v<T>) {
        if (!exceptionPending() && object.isValid()) {
            object.callMethod<void>(methodName, signature, args...);
            exceptionPending();
        }
    } else {
        if (exceptionPending() || !object.isValid())
            return T();
        const T result = object.callMethod<T>(methodName, signature, args...);
        exceptionPending();
        return result;
    }
}
// Calls a method without arguments that returns an object.
QAndroidJniObject callObject(const QAndroidJniObject &object, const char *methodName, const char *signature);

QAndroidJniObject javaString(const QString &text);
QAndroidJniObject javaDate(qint64 msecsSinceEpoch);
qint64 msecsSinceEpoch(const QAndroidJniObject &date);
QAndroidJniObject javaByteArray(const QByteArray &bytes);
QByteArray toByteArray(const QAndroidJniObject &javaBytes);

// KeyStore "AndroidKeyStore", loaded from the location in force now.
QAndroidJniObject openKeyStore();
bool containsAlias(const QAndroidJniObject &keyStore, const QString &alias);
QAndroidJniObject getEntry(const QAndroidJniObject &keyStore, const QString &alias);
void deleteEntry(const QAndroidJniObject &keyStore, const QString &alias);
QStringList aliases(const QAndroidJniObject &keyStore);
QAndroidJniObject privateKeyOf(const QAndroidJniObject &entry);
QAndroidJniObject certificateOf(const QAndroidJniObject &entry);
QAndroidJniObject publicKeyOf(const QAndroidJniObject &entry);
// Loads the key store afresh and fetches every entry it lists; false, with the reason, when
// loading, listing or any entry fails. Takes the exception that made it fail.
bool keyStoreLoadsWholly(QString *reason, int *entryCount = nullptr);

// "RSA/ECB/PKCS1Padding" of the JDK.
QByteArray rsaEncrypt(const QAndroidJniObject &publicKey, const QByteArray &plainText);
QByteArray rsaDecrypt(const QAndroidJniObject &privateKey, const QByteArray &cipherText);
// "AES/GCM/NoPadding" of the JDK with a 128-bit tag.
QByteArray aesGcmDecrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &additionalData,
                         const QByteArray &cipherText);

} // namespace JavaCalls

#endif
