// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "javacalls.h"


namespace JavaCalls {

namespace {

const char keyStoreClass[] = "java/security/KeyStore";
const char cipherClass[] = "javax/crypto/Cipher";

bool callable(const JniObject &object)
{
    return !exceptionPending() && object.isValid();
}

// A Cipher of transformation, initialised in the mode that modeField names with key and parameters.
JniObject initialisedCipher(const char *transformation, const char *modeField, const JniObject &key,
                                    const JniObject &parameters = JniObject())
{
    if (!callable(key))
        return {};
    const JniObject cipher = jni::callStaticObjectMethod(
        cipherClass, "getInstance", "(Ljava/lang/String;)Ljavax/crypto/Cipher;",
        javaString(QString::fromLatin1(transformation)).object());
    if (!callable(cipher))
        return {};
    const jint mode = JniObject::getStaticField<jint>(cipherClass, modeField);
    if (parameters.isValid())
        checkedCall<void>(cipher, "init", "(ILjava/security/Key;Ljava/security/spec/AlgorithmParameterSpec;)V", mode,
                          key.object(), parameters.object());
    else
        checkedCall<void>(cipher, "init", "(ILjava/security/Key;)V", mode, key.object());
    return exceptionPending() ? JniObject() : cipher;
}

QByteArray finalBytes(const JniObject &cipher, const QByteArray &input)
{
    if (!callable(cipher))
        return {};
    return toByteArray(jni::callObjectMethod(cipher, "doFinal", "([B)[B", javaByteArray(input).object()));
}

QByteArray rsaCipher(const char *modeField, const JniObject &key, const QByteArray &input)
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
    // The thread is attached already. An environment object would clear the exception when
    // destroyed under Qt 6, so the VM hands out the thread's JNIEnv.
    JNIEnv *env = nullptr;
    return JniEnvironment::javaVM()->GetEnv(reinterpret_cast<void **>(&env), JNI_VERSION_1_6) == JNI_OK
        && env->ExceptionCheck();
}

JavaException takeException()
{
    JniEnvironment env;
    if (!env->ExceptionCheck())
        return {};
    const jthrowable pending = env->ExceptionOccurred();
    // Cleared first: no reference may be made while an exception is pending.
    env->ExceptionClear();
    const JniObject throwable = JniObject::fromLocalRef(pending);
    const JniObject javaClass = jni::callObjectMethod(throwable, "getClass", "()Ljava/lang/Class;");
    return {jni::callObjectMethod<jstring>(javaClass, "getName").toString(),
            jni::callObjectMethod<jstring>(throwable, "getMessage").toString()};
}

bool describeAndClearException()
{
    JniEnvironment env;
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

JniObject callObject(const JniObject &object, const char *methodName, const char *signature)
{
    if (!callable(object))
        return {};
    return jni::callObjectMethod(object, methodName, signature);
}

JniObject javaString(const QString &text)
{
    if (exceptionPending())
        return {};
    return JniObject::fromString(text);
}

JniObject javaDate(qint64 msecsSinceEpoch)
{
    if (exceptionPending())
        return {};
    return jni::newObject("java/util/Date", "(J)V", jlong(msecsSinceEpoch));
}

qint64 msecsSinceEpoch(const JniObject &date)
{
    return checkedCall<jlong>(date, "getTime", "()J");
}

JniObject javaByteArray(const QByteArray &bytes)
{
    if (exceptionPending())
        return {};
    JniEnvironment env;
    const jbyteArray array = env->NewByteArray(bytes.size());
    env->SetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<const jbyte *>(bytes.constData()));
    return JniObject::fromLocalRef(array);
}

QByteArray toByteArray(const JniObject &javaBytes)
{
    if (!callable(javaBytes))
        return {};
    JniEnvironment env;
    const jbyteArray array = javaBytes.object<jbyteArray>();
    QByteArray bytes(env->GetArrayLength(array), Qt::Uninitialized);
    env->GetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<jbyte *>(bytes.data()));
    return bytes;
}

JniObject openKeyStore()
{
    if (exceptionPending())
        return {};
    const JniObject keyStore = jni::callStaticObjectMethod(
        keyStoreClass, "getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
        javaString(QStringLiteral("AndroidKeyStore")).object());
    checkedCall<void>(keyStore, "load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", jobject(nullptr));
    return exceptionPending() ? JniObject() : keyStore;
}

bool containsAlias(const JniObject &keyStore, const QString &alias)
{
    if (!callable(keyStore))
        return false;
    return checkedCall<jboolean>(keyStore, "containsAlias", "(Ljava/lang/String;)Z", javaString(alias).object());
}

JniObject getEntry(const JniObject &keyStore, const QString &alias)
{
    if (!callable(keyStore))
        return {};
    return jni::callObjectMethod(keyStore, 
        "getEntry", "(Ljava/lang/String;Ljava/security/KeyStore$ProtectionParameter;)Ljava/security/KeyStore$Entry;",
        javaString(alias).object(), jobject(nullptr));
}

void deleteEntry(const JniObject &keyStore, const QString &alias)
{
    if (!callable(keyStore))
        return;
    checkedCall<void>(keyStore, "deleteEntry", "(Ljava/lang/String;)V", javaString(alias).object());
}

QStringList aliases(const JniObject &keyStore)
{
    QStringList result;
    const JniObject enumeration = callObject(keyStore, "aliases", "()Ljava/util/Enumeration;");
    while (checkedCall<jboolean>(enumeration, "hasMoreElements", "()Z")) {
        const JniObject alias = callObject(enumeration, "nextElement", "()Ljava/lang/Object;");
        if (exceptionPending())
            break;
        result << alias.toString();
    }
    return result;
}

JniObject privateKeyOf(const JniObject &entry)
{
    return callObject(entry, "getPrivateKey", "()Ljava/security/PrivateKey;");
}

JniObject certificateOf(const JniObject &entry)
{
    return callObject(entry, "getCertificate", "()Ljava/security/cert/Certificate;");
}

JniObject publicKeyOf(const JniObject &entry)
{
    return callObject(certificateOf(entry), "getPublicKey", "()Ljava/security/PublicKey;");
}

bool keyStoreLoadsWholly(QString *reason, int *entryCount)
{
    const JniObject keyStore = openKeyStore();
    if (failedAt("loading the key store", reason))
        return false;
    const QStringList listed = aliases(keyStore);
    if (failedAt("listing the aliases", reason))
        return false;
    for (const QString &alias : listed) {
        const JniObject entry = getEntry(keyStore, alias);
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

QByteArray rsaEncrypt(const JniObject &publicKey, const QByteArray &plainText)
{
    return rsaCipher("ENCRYPT_MODE", publicKey, plainText);
}

QByteArray rsaDecrypt(const JniObject &privateKey, const QByteArray &cipherText)
{
    return rsaCipher("DECRYPT_MODE", privateKey, cipherText);
}

QByteArray aesGcmDecrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &additionalData,
                         const QByteArray &cipherText)
{
    if (exceptionPending())
        return {};
    const JniObject secretKey = jni::newObject("javax/crypto/spec/SecretKeySpec", "([BLjava/lang/String;)V",
                                      javaByteArray(key).object(), javaString(QStringLiteral("AES")).object());
    if (exceptionPending())
        return {};
    const JniObject parameters = jni::newObject("javax/crypto/spec/GCMParameterSpec", "(I[B)V", jint(128),
                                       javaByteArray(nonce).object());
    if (!callable(parameters))
        return {};
    const JniObject cipher = initialisedCipher("AES/GCM/NoPadding", "DECRYPT_MODE", secretKey, parameters);
    if (!callable(cipher))
        return {};
    checkedCall<void>(cipher, "updateAAD", "([B)V", javaByteArray(additionalData).object());
    return finalBytes(cipher, cipherText);
}

} // namespace JavaCalls
