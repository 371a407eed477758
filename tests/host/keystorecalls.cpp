#include "keystorecalls.h"

#include <QAndroidJniEnvironment>
#include <QStringList>
#include <QtAndroid>

namespace KeyStoreCalls {

namespace {
const char keyStoreClass[] = "java/security/KeyStore";
const char cipherClass[] = "javax/crypto/Cipher";
const char transformation[] = "RSA/ECB/PKCS1Padding";

QByteArray runCipher(const char *modeField, const QAndroidJniObject &key, const QByteArray &input)
{
    const QAndroidJniObject cipher = QAndroidJniObject::callStaticObjectMethod(
        cipherClass, "getInstance", "(Ljava/lang/String;)Ljavax/crypto/Cipher;",
        javaString(QString::fromLatin1(transformation)).object());
    if (exceptionPending())
        return {};
    const jint mode = QAndroidJniObject::getStaticField<jint>(cipherClass, modeField);
    checkedCall<void>(cipher, "init", "(ILjava/security/Key;)V", mode, key.object());
    if (exceptionPending())
        return {};
    return toByteArray(cipher.callObjectMethod("doFinal", "([B)[B", javaByteArray(input).object()));
}
}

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

QAndroidJniObject javaString(const QString &text)
{
    return QAndroidJniObject::fromString(text);
}

QAndroidJniObject javaDate(qint64 msecsSinceEpoch)
{
    return QAndroidJniObject("java/util/Date", "(J)V", jlong(msecsSinceEpoch));
}

QAndroidJniObject javaByteArray(const QByteArray &bytes)
{
    QAndroidJniEnvironment env;
    const jbyteArray array = env->NewByteArray(bytes.size());
    env->SetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<const jbyte *>(bytes.constData()));
    return QAndroidJniObject::fromLocalRef(array);
}

QByteArray toByteArray(const QAndroidJniObject &javaBytes)
{
    if (!javaBytes.isValid())
        return {};
    QAndroidJniEnvironment env;
    const jbyteArray array = javaBytes.object<jbyteArray>();
    QByteArray bytes(env->GetArrayLength(array), Qt::Uninitialized);
    env->GetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<jbyte *>(bytes.data()));
    return bytes;
}

QAndroidJniObject openKeyStore()
{
    const QAndroidJniObject keyStore = QAndroidJniObject::callStaticObjectMethod(
        keyStoreClass, "getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
        javaString(QStringLiteral("AndroidKeyStore")).object());
    if (exceptionPending())
        return {};
    checkedCall<void>(keyStore, "load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", jobject(nullptr));
    return keyStore;
}

bool containsAlias(const QAndroidJniObject &keyStore, const QString &alias)
{
    return checkedCall<jboolean>(keyStore, "containsAlias", "(Ljava/lang/String;)Z", javaString(alias).object());
}

QAndroidJniObject getEntry(const QAndroidJniObject &keyStore, const QString &alias)
{
    return keyStore.callObjectMethod(
        "getEntry", "(Ljava/lang/String;Ljava/security/KeyStore$ProtectionParameter;)Ljava/security/KeyStore$Entry;",
        javaString(alias).object(), jobject(nullptr));
}

void deleteEntry(const QAndroidJniObject &keyStore, const QString &alias)
{
    checkedCall<void>(keyStore, "deleteEntry", "(Ljava/lang/String;)V", javaString(alias).object());
}

QStringList aliases(const QAndroidJniObject &keyStore)
{
    QStringList result;
    const QAndroidJniObject enumeration = keyStore.callObjectMethod("aliases", "()Ljava/util/Enumeration;");
    if (exceptionPending())
        return result;
    while (checkedCall<jboolean>(enumeration, "hasMoreElements", "()Z"))
        result << enumeration.callObjectMethod("nextElement", "()Ljava/lang/Object;").toString();
    return result;
}

QAndroidJniObject keyPairSpec(const SpecFields &fields)
{
    const auto argument = [&fields](SpecArgument which, const QAndroidJniObject &value) {
        return which == fields.nullArgument ? jobject(nullptr) : value.object();
    };
    const QAndroidJniObject subject("javax/security/auth/x500/X500Principal", "(Ljava/lang/String;)V",
                                    javaString(fields.subject).object());
    const QAndroidJniObject serialNumber("java/math/BigInteger", "(Ljava/lang/String;)V",
                                         javaString(fields.serialNumber).object());
    struct Setter
    {
        SpecArgument which;
        const char *name;
        const char *signature;
        QAndroidJniObject value;
    };
    const Setter setters[] = {
        {SpecArgument::Alias, "setAlias", "(Ljava/lang/String;)Landroid/security/KeyPairGeneratorSpec$Builder;",
         javaString(fields.alias)},
        {SpecArgument::Subject, "setSubject",
         "(Ljavax/security/auth/x500/X500Principal;)Landroid/security/KeyPairGeneratorSpec$Builder;", subject},
        {SpecArgument::SerialNumber, "setSerialNumber",
         "(Ljava/math/BigInteger;)Landroid/security/KeyPairGeneratorSpec$Builder;", serialNumber},
        {SpecArgument::StartDate, "setStartDate", "(Ljava/util/Date;)Landroid/security/KeyPairGeneratorSpec$Builder;",
         javaDate(fields.startMsecs)},
        {SpecArgument::EndDate, "setEndDate", "(Ljava/util/Date;)Landroid/security/KeyPairGeneratorSpec$Builder;",
         javaDate(fields.endMsecs)},
    };
    // Made last: once it throws, no other Java call may run before the exception is taken.
    const QAndroidJniObject builder("android/security/KeyPairGeneratorSpec$Builder", "(Landroid/content/Context;)V",
                                    argument(SpecArgument::Context, QtAndroid::androidActivity()));
    if (exceptionPending())
        return {};
    for (const Setter &setter : setters) {
        if (setter.which == fields.missingArgument)
            continue;
        builder.callObjectMethod(setter.name, setter.signature, argument(setter.which, setter.value));
        if (exceptionPending())
            return {};
    }
    return builder.callObjectMethod("build", "()Landroid/security/KeyPairGeneratorSpec;");
}

QAndroidJniObject generateKeyPair(const QAndroidJniObject &spec)
{
    const QAndroidJniObject generator = QAndroidJniObject::callStaticObjectMethod(
        "java/security/KeyPairGenerator", "getInstance",
        "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyPairGenerator;",
        javaString(QStringLiteral("RSA")).object(), javaString(QStringLiteral("AndroidKeyStore")).object());
    if (exceptionPending())
        return {};
    checkedCall<void>(generator, "initialize", "(Ljava/security/spec/AlgorithmParameterSpec;)V", spec.object());
    if (exceptionPending())
        return {};
    return generator.callObjectMethod("generateKeyPair", "()Ljava/security/KeyPair;");
}

QAndroidJniObject generateKeyPair(const QString &alias)
{
    SpecFields fields;
    fields.alias = alias;
    const QAndroidJniObject spec = keyPairSpec(fields);
    if (exceptionPending())
        return {};
    return generateKeyPair(spec);
}

QAndroidJniObject privateKeyOf(const QAndroidJniObject &entry)
{
    return entry.callObjectMethod("getPrivateKey", "()Ljava/security/PrivateKey;");
}

QAndroidJniObject certificateOf(const QAndroidJniObject &entry)
{
    return entry.callObjectMethod("getCertificate", "()Ljava/security/cert/Certificate;");
}

QAndroidJniObject publicKeyOf(const QAndroidJniObject &entry)
{
    return certificateOf(entry).callObjectMethod("getPublicKey", "()Ljava/security/PublicKey;");
}

QByteArray encrypt(const QAndroidJniObject &publicKey, const QByteArray &plainText)
{
    return runCipher("ENCRYPT_MODE", publicKey, plainText);
}

QByteArray decrypt(const QAndroidJniObject &privateKey, const QByteArray &cipherText)
{
    return runCipher("DECRYPT_MODE", privateKey, cipherText);
}

}
