// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// What an application written against Qt's JNI API does (Qt Android Extras' or Qt Core's, as the
// major built for offers it), with nothing of the host's own API: open "AndroidKeyStore", make a
// key pair from a KeyPairGeneratorSpec and encrypt with
// "RSA/ECB/PKCS1Padding". The store is the default one, under $XDG_DATA_HOME.
#include <jniapi.h>

#include <QDir>
#include <QtTest>

class TestHostKeyStoreUsage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encryptsWithGeneratedKeyPair();
};

namespace {

JniObject toJava(const QByteArray &bytes)
{
    JniEnvironment env;
    const jbyteArray array = env->NewByteArray(bytes.size());
    env->SetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<const jbyte *>(bytes.constData()));
    return JniObject::fromLocalRef(array);
}

QByteArray fromJava(const JniObject &bytes)
{
    if (!bytes.isValid())
        return {};
    JniEnvironment env;
    const jbyteArray array = bytes.object<jbyteArray>();
    QByteArray result(env->GetArrayLength(array), Qt::Uninitialized);
    env->GetByteArrayRegion(array, 0, result.size(), reinterpret_cast<jbyte *>(result.data()));
    return result;
}

QByteArray runCipher(const char *modeField, const JniObject &key, const QByteArray &input)
{
    const JniObject cipher = JniObject::callStaticObjectMethod(
        "javax/crypto/Cipher", "getInstance", "(Ljava/lang/String;)Ljavax/crypto/Cipher;",
        JniObject::fromString(QStringLiteral("RSA/ECB/PKCS1Padding")).object());
    cipher.callMethod<void>("init", "(ILjava/security/Key;)V",
                            JniObject::getStaticField<jint>("javax/crypto/Cipher", modeField), key.object());
    // Void and primitive calls leave the exception test to the caller, as on the platform.
    JniEnvironment env;
    if (env->ExceptionCheck())
        return {};
    return fromJava(cipher.callObjectMethod("doFinal", "([B)[B", toJava(input).object()));
}

}

void TestHostKeyStoreUsage::encryptsWithGeneratedKeyPair()
{
    JniEnvironment env;
    const JniObject alias = JniObject::fromString(QStringLiteral("usage/alias"));

    const JniObject keyStore = JniObject::callStaticObjectMethod(
        "java/security/KeyStore", "getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
        JniObject::fromString(QStringLiteral("AndroidKeyStore")).object());
    keyStore.callMethod<void>("load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", jobject(nullptr));
    QVERIFY(!env->ExceptionCheck());

    const JniObject calendar =
        JniObject::callStaticObjectMethod("java/util/Calendar", "getInstance", "()Ljava/util/Calendar;");
    const JniObject start = calendar.callObjectMethod("getTime", "()Ljava/util/Date;");
    calendar.callMethod<void>("add", "(II)V", JniObject::getStaticField<jint>("java/util/Calendar", "YEAR"),
                              jint(99));
    QVERIFY(!env->ExceptionCheck());
    const JniObject end = calendar.callObjectMethod("getTime", "()Ljava/util/Date;");
    const JniObject subject("javax/security/auth/x500/X500Principal", "(Ljava/lang/String;)V",
                                    JniObject::fromString(QStringLiteral("CN=Pantrelle")).object());
    const JniObject serialNumber =
        JniObject::getStaticObjectField("java/math/BigInteger", "ONE", "Ljava/math/BigInteger;");

    const JniObject builder("android/security/KeyPairGeneratorSpec$Builder", "(Landroid/content/Context;)V",
                                    jni::currentActivity().object());
    const JniObject spec =
        builder
            .callObjectMethod("setAlias", "(Ljava/lang/String;)Landroid/security/KeyPairGeneratorSpec$Builder;",
                              alias.object())
            .callObjectMethod("setSubject",
                              "(Ljavax/security/auth/x500/X500Principal;)Landroid/security/KeyPairGeneratorSpec$Builder;",
                              subject.object())
            .callObjectMethod("setSerialNumber",
                              "(Ljava/math/BigInteger;)Landroid/security/KeyPairGeneratorSpec$Builder;",
                              serialNumber.object())
            .callObjectMethod("setStartDate", "(Ljava/util/Date;)Landroid/security/KeyPairGeneratorSpec$Builder;",
                              start.object())
            .callObjectMethod("setEndDate", "(Ljava/util/Date;)Landroid/security/KeyPairGeneratorSpec$Builder;",
                              end.object())
            .callObjectMethod("build", "()Landroid/security/KeyPairGeneratorSpec;");
    QVERIFY(!env->ExceptionCheck());

    const JniObject generator = JniObject::callStaticObjectMethod(
        "java/security/KeyPairGenerator", "getInstance",
        "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyPairGenerator;",
        JniObject::fromString(QStringLiteral("RSA")).object(),
        JniObject::fromString(QStringLiteral("AndroidKeyStore")).object());
    generator.callMethod<void>("initialize", "(Ljava/security/spec/AlgorithmParameterSpec;)V", spec.object());
    QVERIFY(!env->ExceptionCheck());
    const JniObject keyPair = generator.callObjectMethod("generateKeyPair", "()Ljava/security/KeyPair;");
    QVERIFY(!env->ExceptionCheck());
    QVERIFY(keyPair.isValid());
    QVERIFY(keyStore.callMethod<jboolean>("containsAlias", "(Ljava/lang/String;)Z", alias.object()));
    QVERIFY(!env->ExceptionCheck());

    const JniObject entry = keyStore.callObjectMethod(
        "getEntry", "(Ljava/lang/String;Ljava/security/KeyStore$ProtectionParameter;)Ljava/security/KeyStore$Entry;",
        alias.object(), jobject(nullptr));
    const JniObject publicKey =
        entry.callObjectMethod("getCertificate", "()Ljava/security/cert/Certificate;")
            .callObjectMethod("getPublicKey", "()Ljava/security/PublicKey;");
    const JniObject privateKey = entry.callObjectMethod("getPrivateKey", "()Ljava/security/PrivateKey;");
    QVERIFY(!env->ExceptionCheck());

    const QByteArray secret = QByteArrayLiteral("a password");
    const QByteArray cipherText = runCipher("ENCRYPT_MODE", publicKey, secret);
    QVERIFY(!env->ExceptionCheck());
    QCOMPARE(cipherText.size(), 256);
    QCOMPARE(runCipher("DECRYPT_MODE", privateKey, cipherText), secret);
    QVERIFY(!env->ExceptionCheck());

    const QDir defaultStore(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/pantrelle/host-keystore"));
    QCOMPARE(defaultStore.entryList({QStringLiteral("*.key")}, QDir::Files).size(), 1);

    keyStore.callMethod<void>("deleteEntry", "(Ljava/lang/String;)V", alias.object());
    QVERIFY(!env->ExceptionCheck());
    QVERIFY(defaultStore.entryList({QStringLiteral("*.key")}, QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestHostKeyStoreUsage)
#include "tst_hostkeystoreusage.moc"
