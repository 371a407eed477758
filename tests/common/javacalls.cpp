// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "javacalls.h"

#include <QAndroidJniEnvironment>

namespace JavaCalls {

namespace {

const char keyStoreClass[] = "java/security/KeyStore";
const char cipherClass[] = "javax/crypto/Cipher";

bool callable(const QAndroidJniObject &object)
{
    return !exceptionPending() && object.isValid();
}

// A Cipher of transformation, initialised in the mode that modeField names with key and parameters.
QAndroidJniObject initialisedCipher(const char *transformation, const char *modeField, const QAndroidJniObject &key,
                                    const QAndroidJniObject &parameters = QAndroidJniObject())
{
    if (!callable(key))
        return {};
    const QAndroidJniObject cipher = QAndroidJniObject::callStaticObjectMethod(
        cipherClass, "getInstance", "(Ljava/lang/String;)Ljavax/crypto/Cipher;",
        javaString(QString::fromLatin1(transformation)).object());
    if (!callable(cipher))
        return {};
    const jint mode = QAndroidJniObject::getStaticField<jint>(cipherClass, modeField);
    if (parameters.isValid())
        checkedCall<void>(cipher, "init", "(ILjava/security/Key;Ljava/security/spec/AlgorithmParameterSpec;)V", mode,
                          key.object(), parameters.object());
    else
        checkedCall<void>(cipher, "init", "(ILjava/security/Key;)V", mode, key.object());
    return exceptionPending() ? QAndroidJniObject() : cipher;
}

QByteArray finalBytes(const QAndroidJniObject &cipher, const QByteArray &input)
{
    if (!callable(cipher))
        return {};
    return toByteArray(cipher.callObjectMethod("doFinal", "([B)[B", javaByteArray(input).object()));
}

QByteArray rsaCipher(const char *modeField, const QAndroidJniObject &key, const QByteArray &input)
{
    return finalBytes(initialisedCipher("RSA/ECB/PKCS1Padding", modeField, key), input);
}

// Describes into reason the exception that the step left, taking it.
bool failedAt(const char *step, QString *reason)
{
    const JavaException exception = takeException();
    if (exception.className.isEmpty())
        return false;
    *reason = QStringLiteral("%1 threw %2: %3").arg(QLatin1String(step), exception.className, exception.message);
    return true;
}

} // namespace

bool exceptionPending()
{
    QAndroidJniEnvironment env;
    return env->ExceptionCheck();
}

JavaException takeException()
{
    QAndroidJniEnvironment env;
    if (!env->ExceptionCheck())
        return {};
    const jthrowable pending = env->ExceptionOccurred();
    // Cleared first: no reference may be made while an exception is pending.
    env->ExceptionClear();
    const QAndroidJniObject throwable = QAndroidJniObject::fromLocalRef(pending);
    const QAndroidJniObject javaClass = throwable.callObjectMethod("getClass", "()Ljava/lang/Class;");
    return {javaClass.callObjectMethod<jstring>("getName").toString(),
            throwable.callObjectMethod<jstring>("getMessage").toString()};
}

bool describeAndClearException()
{
    QAndroidJniEnvironment env;
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

QAndroidJniObject callObject(const QAndroidJniObject &object, const char *methodName, const char *signature)
{
    if (!callable(object))
        return {};
    return object.callObjectMethod(methodName, signature);
}

QAndroidJniObject javaString(const QString &text)
{
    if (exceptionPending())
        return {};
    return QAndroidJniObject::fromString(text);
}

QAndroidJniObject javaDate(qint64 msecsSinceEpoch)
{
    if (exceptionPending())
        return {};
    return QAndroidJniObject("java/util/Date", "(J)V", jlong(msecsSinceEpoch));
}

qint64 msecsSinceEpoch(const QAndroidJniObject &date)
{
    return checkedCall<jlong>(date, "getTime", "()J");
}

QAndroidJniObject javaByteArray(const QByteArray &bytes)
{
    if (exceptionPending())
        return {};
    QAndroidJniEnvironment env;
    const jbyteArray array = env->NewByteArray(bytes.size());
    env->SetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<const jbyte *>(bytes.constData()));
    return QAndroidJniObject::fromLocalRef(array);
}

QByteArray toByteArray(const QAndroidJniObject &javaBytes)
{
    if (!callable(javaBytes))
        return {};
    QAndroidJniEnvironment env;
    const jbyteArray array = javaBytes.object<jbyteArray>();
    QByteArray bytes(env->GetArrayLength(array), Qt::Uninitialized);
    env->GetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<jbyte *>(bytes.data()));
    return bytes;
}

QAndroidJniObject openKeyStore()
{
    if (exceptionPending())
        return {};
    const QAndroidJniObject keyStore = QAndroidJniObject::callStaticObjectMethod(
        keyStoreClass, "getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
        javaString(QStringLiteral("AndroidKeyStore")).object());
    checkedCall<void>(keyStore, "load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", jobject(nullptr));
    return exceptionPending() ? QAndroidJniObject() : keyStore;
}

bool containsAlias(const QAndroidJniObject &keyStore, const QString &alias)
{
    if (!callable(keyStore))
        return false;
    return checkedCall<jboolean>(keyStore, "containsAlias", "(Ljava/lang/String;)Z", javaString(alias).object());
}

QAndroidJniObject getEntry(const QAndroidJniObject &keyStore, const QString &alias)
{
    if (!callable(keyStore))
        return {};
    return keyStore.callObjectMethod(
        "getEntry", "(Ljava/lang/String;Ljava/security/KeyStore$ProtectionParameter;)Ljava/security/KeyStore$Entry;",
        javaString(alias).object(), jobject(nullptr));
}

void deleteEntry(const QAndroidJniObject &keyStore, const QString &alias)
{
    if (!callable(keyStore))
        return;
    checkedCall<void>(keyStore, "deleteEntry", "(Ljava/lang/String;)V", javaString(alias).object());
}

QStringList aliases(const QAndroidJniObject &keyStore)
{
    QStringList result;
    const QAndroidJniObject enumeration = callObject(keyStore, "aliases", "()Ljava/util/Enumeration;");
    while (checkedCall<jboolean>(enumeration, "hasMoreElements", "()Z")) {
        const QAndroidJniObject alias = callObject(enumeration, "nextElement", "()Ljava/lang/Object;");
        if (exceptionPending())
            break;
        result << alias.toString();
    }
    return result;
}

QAndroidJniObject privateKeyOf(const QAndroidJniObject &entry)
{
    return callObject(entry, "getPrivateKey", "()Ljava/security/PrivateKey;");
}

QAndroidJniObject certificateOf(const QAndroidJniObject &entry)
{
    return callObject(entry, "getCertificate", "()Ljava/security/cert/Certificate;");
}

QAndroidJniObject publicKeyOf(const QAndroidJniObject &entry)
{
    return callObject(certificateOf(entry), "getPublicKey", "()Ljava/security/PublicKey;");
}

bool keyStoreLoadsWholly(QString *reason, int *entryCount)
{
    const QAndroidJniObject keyStore = openKeyStore();
    if (failedAt("loading the key store", reason))
        return false;
    const QStringList listed = aliases(keyStore);
    if (failedAt("listing the aliases", reason))
        return false;
    for (const QString &alias : listed) {
        const QAndroidJniObject entry = getEntry(keyStore, alias);
        if (failedAt("fetching a listed entry", reason))
            return false;
        if (!entry.isValid()) {
            *reason = QStringLiteral("the listed alias %1 has no entry").arg(alias);
            return false;
        }
    }
    if (entryCount)
        *entryCount = listed.size();
    return true;
}

QByteArray rsaEncrypt(const QAndroidJniObject &publicKey, const QByteArray &plainText)
{
    return rsaCipher("ENCRYPT_MODE", publicKey, plainText);
}

QByteArray rsaDecrypt(const QAndroidJniObject &privateKey, const QByteArray &cipherText)
{
    return rsaCipher("DECRYPT_MODE", privateKey, cipherText);
}

QByteArray aesGcmDecrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &additionalData,
                         const QByteArray &cipherText)
{
    if (exceptionPending())
        return {};
    const QAndroidJniObject secretKey("javax/crypto/spec/SecretKeySpec", "([BLjava/lang/String;)V",
                                      javaByteArray(key).object(), javaString(QStringLiteral("AES")).object());
    if (exceptionPending())
        return {};
    const QAndroidJniObject parameters("javax/crypto/spec/GCMParameterSpec", "(I[B)V", jint(128),
                                       javaByteArray(nonce).object());
    if (!callable(parameters))
        return {};
    const QAndroidJniObject cipher = initialisedCipher("AES/GCM/NoPadding", "DECRYPT_MODE", secretKey, parameters);
    if (!callable(cipher))
        return {};
    checkedCall<void>(cipher, "updateAAD", "([B)V", javaByteArray(additionalData).object());
    return finalBytes(cipher, cipherText);
}

} // namespace JavaCalls
