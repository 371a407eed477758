#ifndef PANTRELLE_TESTS_BACKENDTESTING_H
#define PANTRELLE_TESTS_BACKENDTESTING_H

#include <pantrelle/keychain.h>

#include <QAndroidJniObject>
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A key store directory and a settings file of the test's own, made anew for every test function.
class BackendFixture
{
public:
    void init();
    void cleanup();

    QString path(const QString &name) const { return directory->filePath(name); }
    QSettings *settings() const { return ownSettings.get(); }
    // What a fresh reader finds in the settings file; empty while the file does not exist.
    QByteArray settingsFile() const;

    // A settings object whose sync() fails for lack of access, since its directory cannot be
    // created; it starts with the values of settings().
    QSettings *unwritableSettings();
    // A settings object that reports a format error from the start.
    QSettings *malformedSettings();

private:
    std::unique_ptr<QTemporaryDir> directory;
    std::unique_ptr<QSettings> ownSettings;
    std::unique_ptr<QSettings> brokenSettings;
};

// Starts job and returns once it has emitted finished(); false when it never does.
bool runJob(Pantrelle::Job *job);

struct JobOutcome
{
    Pantrelle::Error error = Pantrelle::NoError;
    QString errorString;
    QByteArray data;
    QString text;
};

// Each runs one job with auto-deletion off, on settings (null: the service's own settings).
JobOutcome writeEntry(QSettings *settings, const QString &service, const QString &key, const QByteArray &data);
JobOutcome writeTextEntry(QSettings *settings, const QString &service, const QString &key, const QString &text);
JobOutcome readEntry(QSettings *settings, const QString &service, const QString &key);
JobOutcome deleteEntry(QSettings *settings, const QString &service, const QString &key);

// Looks into the host's "AndroidKeyStore" straight through JNI, independently of the library.
namespace KeyStoreProbe {
bool contains(const QString &alias);
bool remove(const QString &alias);
// The DER encoding of the certificate of alias: equal encodings mean the same key pair.
QByteArray certificate(const QString &alias);
QAndroidJniObject x509Certificate(const QString &alias);
int modulusBytes(const QString &alias);
// What "RSA/ECB/PKCS1Padding" with the private key of alias makes of one block; null on failure.
QByteArray decryptBlock(const QString &alias, const QByteArray &block);
}

// AES-256-GCM decryption with a 128-bit tag through the JDK, independently of the library; null on failure.
QByteArray decryptGcm(const QByteArray &key, const QByteArray &nonce, const QByteArray &additionalData,
                      const QByteArray &ciphertext);

QByteArray toQByteArray(const QAndroidJniObject &javaBytes);
QAndroidJniObject toJavaBytes(const QByteArray &bytes);
// Calls a method without arguments that returns an object; invalid when there is none.
QAndroidJniObject callObject(const QAndroidJniObject &object, const char *method, const char *signature);
qint64 dateMilliseconds(const QAndroidJniObject &date);
// Describes and clears a pending Java exception; true when there was one.
bool javaExceptionCleared();

#endif
