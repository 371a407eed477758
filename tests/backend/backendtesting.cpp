#include "backendtesting.h"

#include <pantrellehost/hostplatform.h>

#include <QAndroidJniEnvironment>
#include <QFile>
#include <QSignalSpy>

void BackendFixture::init()
{
    directory = std::make_unique<QTemporaryDir>();
    PantrelleHost::setKeyStoreLocation(path(QStringLiteral("keystore")));
    ownSettings = std::make_unique<QSettings>(path(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

void BackendFixture::cleanup()
{
    PantrelleHost::resetFaults();
    brokenSettings.reset();
    ownSettings.reset();
    directory.reset();
}

QByteArray BackendFixture::settingsFile() const
{
    ownSettings->sync();
    QFile file(ownSettings->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSettings *BackendFixture::unwritableSettings()
{
    QFile blocker(path(QStringLiteral("blocker")));
    blocker.open(QIODevice::WriteOnly);
    brokenSettings = std::make_unique<QSettings>(path(QStringLiteral("blocker/settings.ini")), QSettings::IniFormat);
    // It holds what the test's own settings hold, so that removing an entry has something to save.
    for (const QString &key : ownSettings->allKeys())
        brokenSettings->setValue(key, ownSettings->value(key));
    return brokenSettings.get();
}

QSettings *BackendFixture::malformedSettings()
{
    QFile file(path(QStringLiteral("malformed.ini")));
    file.open(QIODevice::WriteOnly);
    file.write("[unclosed section\nkey=value\n");
    file.close();
    brokenSettings = std::make_unique<QSettings>(file.fileName(), QSettings::IniFormat);
    return brokenSettings.get();
}

bool runJob(Pantrelle::Job *job)
{
    QSignalSpy finished(job, &Pantrelle::Job::finished);
    job->start();
    return finished.wait(60000);
}

namespace {

template <typename JobType>
JobOutcome outcomeOf(JobType &job)
{
    JobOutcome outcome;
    if (!runJob(&job)) {
        outcome.error = Pantrelle::Error(-1);
        outcome.errorString = QStringLiteral("the job never finished");
        return outcome;
    }
    outcome.error = job.error();
    outcome.errorString = job.errorString();
    return outcome;
}

template <typename JobType>
void configure(JobType &job, QSettings *settings, const QString &key)
{
    job.setAutoDelete(false);
    job.setKey(key);
    job.setSettings(settings);
}

} // namespace

JobOutcome writeEntry(QSettings *settings, const QString &service, const QString &key, const QByteArray &data)
{
    Pantrelle::WritePasswordJob job(service);
    configure(job, settings, key);
    job.setBinaryData(data);
    return outcomeOf(job);
}

JobOutcome writeTextEntry(QSettings *settings, const QString &service, const QString &key, const QString &text)
{
    Pantrelle::WritePasswordJob job(service);
    configure(job, settings, key);
    job.setTextData(text);
    return outcomeOf(job);
}

JobOutcome readEntry(QSettings *settings, const QString &service, const QString &key)
{
    Pantrelle::ReadPasswordJob job(service);
    configure(job, settings, key);
    JobOutcome outcome = outcomeOf(job);
    outcome.data = job.binaryData();
    outcome.text = job.textData();
    return outcome;
}

JobOutcome deleteEntry(QSettings *settings, const QString &service, const QString &key)
{
    Pantrelle::DeletePasswordJob job(service);
    configure(job, settings, key);
    return outcomeOf(job);
}

bool javaExceptionCleared()
{
    QAndroidJniEnvironment env;
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

QByteArray toQByteArray(const QAndroidJniObject &javaBytes)
{
    if (!javaBytes.isValid())
        return QByteArray();
    QAndroidJniEnvironment env;
    const auto array = javaBytes.object<jbyteArray>();
    QByteArray bytes(env->GetArrayLength(array), Qt::Uninitialized);
    env->GetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<jbyte *>(bytes.data()));
    return bytes;
}

QAndroidJniObject toJavaBytes(const QByteArray &bytes)
{
    QAndroidJniEnvironment env;
    const QAndroidJniObject array = QAndroidJniObject::fromLocalRef(env->NewByteArray(bytes.size()));
    env->SetByteArrayRegion(array.object<jbyteArray>(), 0, bytes.size(),
                            reinterpret_cast<const jbyte *>(bytes.constData()));
    return array;
}

QAndroidJniObject callObject(const QAndroidJniObject &object, const char *method, const char *signature)
{
    if (!object.isValid())
        return QAndroidJniObject();
    const QAndroidJniObject result = object.callObjectMethod(method, signature);
    return javaExceptionCleared() ? QAndroidJniObject() : result;
}

qint64 dateMilliseconds(const QAndroidJniObject &date)
{
    if (!date.isValid())
        return -1;
    const qint64 milliseconds = date.callMethod<jlong>("getTime");
    return javaExceptionCleared() ? -1 : milliseconds;
}

namespace KeyStoreProbe {

// Each step tests for an exception before the next, since no JNI call may follow a pending one.
namespace {

QAndroidJniObject loadedKeyStore()
{
    const QAndroidJniObject keyStore = QAndroidJniObject::callStaticObjectMethod(
        "java/security/KeyStore", "getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
        QAndroidJniObject::fromString(QStringLiteral("AndroidKeyStore")).object());
    if (javaExceptionCleared())
        return QAndroidJniObject();
    keyStore.callMethod<void>("load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", jobject(nullptr));
    return javaExceptionCleared() ? QAndroidJniObject() : keyStore;
}

QAndroidJniObject entry(const QString &alias)
{
    const QAndroidJniObject keyStore = loadedKeyStore();
    if (!keyStore.isValid())
        return QAndroidJniObject();
    const QAndroidJniObject entry = keyStore.callObjectMethod(
        "getEntry", "(Ljava/lang/String;Ljava/security/KeyStore$ProtectionParameter;)Ljava/security/KeyStore$Entry;",
        QAndroidJniObject::fromString(alias).object(), jobject(nullptr));
    return javaExceptionCleared() ? QAndroidJniObject() : entry;
}

QAndroidJniObject privateKey(const QString &alias)
{
    return callObject(entry(alias), "getPrivateKey", "()Ljava/security/PrivateKey;");
}

} // namespace

bool contains(const QString &alias)
{
    const QAndroidJniObject keyStore = loadedKeyStore();
    if (!keyStore.isValid())
        return false;
    const bool found = keyStore.callMethod<jboolean>("containsAlias", "(Ljava/lang/String;)Z",
                                                     QAndroidJniObject::fromString(alias).object());
    return !javaExceptionCleared() && found;
}

bool remove(const QString &alias)
{
    const QAndroidJniObject keyStore = loadedKeyStore();
    if (!keyStore.isValid())
        return false;
    keyStore.callMethod<void>("deleteEntry", "(Ljava/lang/String;)V", QAndroidJniObject::fromString(alias).object());
    return !javaExceptionCleared();
}

QAndroidJniObject x509Certificate(const QString &alias)
{
    return callObject(entry(alias), "getCertificate", "()Ljava/security/cert/Certificate;");
}

QByteArray certificate(const QString &alias)
{
    return toQByteArray(callObject(x509Certificate(alias), "getEncoded", "()[B"));
}

int modulusBytes(const QString &alias)
{
    const QAndroidJniObject modulus = callObject(privateKey(alias), "getModulus", "()Ljava/math/BigInteger;");
    if (!modulus.isValid())
        return -1;
    const int bits = modulus.callMethod<jint>("bitLength");
    return javaExceptionCleared() ? -1 : (bits + 7) / 8;
}

QByteArray decryptBlock(const QString &alias, const QByteArray &block)
{
    const QAndroidJniObject key = privateKey(alias);
    if (!key.isValid())
        return QByteArray();
    const QAndroidJniObject cipher = QAndroidJniObject::callStaticObjectMethod(
        "javax/crypto/Cipher", "getInstance", "(Ljava/lang/String;)Ljavax/crypto/Cipher;",
        QAndroidJniObject::fromString(QStringLiteral("RSA/ECB/PKCS1Padding")).object());
    if (javaExceptionCleared())
        return QByteArray();
    const jint decryptMode = QAndroidJniObject::getStaticField<jint>("javax/crypto/Cipher", "DECRYPT_MODE");
    cipher.callMethod<void>("init", "(ILjava/security/Key;)V", decryptMode, key.object());
    if (javaExceptionCleared())
        return QByteArray();
    const QAndroidJniObject plaintext = cipher.callObjectMethod("doFinal", "([B)[B", toJavaBytes(block).object());
    return javaExceptionCleared() ? QByteArray() : toQByteArray(plaintext);
}

} // namespace KeyStoreProbe

QByteArray decryptGcm(const QByteArray &key, const QByteArray &nonce, const QByteArray &additionalData,
                      const QByteArray &ciphertext)
{
    const QAndroidJniObject cipher = QAndroidJniObject::callStaticObjectMethod(
        "javax/crypto/Cipher", "getInstance", "(Ljava/lang/String;)Ljavax/crypto/Cipher;",
        QAndroidJniObject::fromString(QStringLiteral("AES/GCM/NoPadding")).object());
    if (javaExceptionCleared())
        return QByteArray();
    const QAndroidJniObject secretKey("javax/crypto/spec/SecretKeySpec", "([BLjava/lang/String;)V",
                                      toJavaBytes(key).object(), QAndroidJniObject::fromString("AES").object());
    if (javaExceptionCleared())
        return QByteArray();
    const QAndroidJniObject parameters("javax/crypto/spec/GCMParameterSpec", "(I[B)V", jint(128),
                                       toJavaBytes(nonce).object());
    if (javaExceptionCleared())
        return QByteArray();
    const jint decryptMode = QAndroidJniObject::getStaticField<jint>("javax/crypto/Cipher", "DECRYPT_MODE");
    cipher.callMethod<void>("init", "(ILjava/security/Key;Ljava/security/spec/AlgorithmParameterSpec;)V", decryptMode,
                            secretKey.object(), parameters.object());
    if (javaExceptionCleared())
        return QByteArray();
    cipher.callMethod<void>("updateAAD", "([B)V", toJavaBytes(additionalData).object());
    if (javaExceptionCleared())
        return QByteArray();
    const QAndroidJniObject plaintext = cipher.callObjectMethod("doFinal", "([B)[B", toJavaBytes(ciphertext).object());
    return javaExceptionCleared() ? QByteArray() : toQByteArray(plaintext);
}
