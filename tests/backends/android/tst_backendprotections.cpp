// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "keystoreprobe.h"

#include <jobrunner.h>
#include <keystoremodes.h>

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>
#include <pantrellehost/testdevice.h>

#include <QtTest>

#include <functional>
#include <memory>

using namespace Pantrelle;
using PantrelleHost::TestDevice;

namespace {

const QString service = QStringLiteral("org.example.protected");
const QString key = QStringLiteral("alice");
const QByteArray secret = QByteArrayLiteral("correct horse battery staple");

// What the device goes through between a write and the read after it.
using DeviceEvent = std::function<void(TestDevice &)>;

const char notAuthenticated[] = "The entry's key needs the user to authenticate or the device to be unlocked";
const char invalidated[] = "The entry's key was invalidated by the key store; the entry must be deleted";
const char busy[] = "The keystore is busy; try again later";

// The descriptions of Java exceptions that the host writes to its log while it lives, as a
// device writes them to the system log.
class ExceptionLogRecorder
{
public:
    ExceptionLogRecorder()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("pantrelle.host.vm.debug=true"));
        descriptions().clear();
        previousHandler = qInstallMessageHandler(record);
    }
    ~ExceptionLogRecorder()
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
    }
    static QStringList &descriptions()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && qstrcmp(context.category, "pantrelle.host.vm") == 0)
            descriptions().append(message);
    }
    QtMessageHandler previousHandler;
};

// What a write or read reports, besides its error.
struct Outcome
{
    Error error = NoError;
    QString errorString;
    SecurityLevel level = UnknownSecurityLevel;
    Protections protections;
    QByteArray data;
};

} // namespace

Q_DECLARE_METATYPE(DeviceEvent)
Q_DECLARE_METATYPE(Protections)
Q_DECLARE_METATYPE(SecurityLevel)

class TestBackendProtections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void achievedFromKeyStore_data();
    void achievedFromKeyStore();
    void recoverableFailures_data();
    void recoverableFailures();
    void writeFailures_data();
    void writeFailures();
    void unprotectedFormUnchanged_data();
    void unprotectedFormUnchanged();
    void protectedForm();
    void earlierReaderFailsCleanly();
    void unprotectedEntryRefusesProtection();
    void protectedEntryStaysProtected();
    void defaultProtections();
    void laterMembersLogNothing_data();
    void laterMembersLogNothing();

private:
    Outcome write(const QByteArray &data, Protections protections, int validity = 60);
    Outcome read();

    std::unique_ptr<TestDevice> device;
    std::unique_ptr<QTemporaryDir> directory;
    std::unique_ptr<QSettings> settings;
};

void TestBackendProtections::initTestCase_data()
{
    addKeyStoreModes();
}

void TestBackendProtections::init()
{
    applyKeyStoreMode();
    device = std::make_unique<TestDevice>();
    directory = std::make_unique<QTemporaryDir>();
    settings = std::make_unique<QSettings>(directory->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

void TestBackendProtections::cleanup()
{
    WritePasswordJob::setDefaultProtections(NoProtection);
    WritePasswordJob::setDefaultUserAuthenticationValidity(0);
    settings.reset();
    directory.reset();
    device.reset();
}

Outcome TestBackendProtections::write(const QByteArray &data, Protections protections, int validity)
{
    WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setSettings(settings.get());
    job.setBinaryData(data);
    job.setProtections(protections);
    job.setUserAuthenticationValidity(validity);
    const JobResult result = runJob(&job);
    return {result.error, result.errorString, job.securityLevel(), job.achievedProtections(), QByteArray()};
}

Outcome TestBackendProtections::read()
{
    ReadPasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setSettings(settings.get());
    const JobResult result = runJob(&job);
    return {result.error, result.errorString, job.securityLevel(), job.achievedProtections(), result.data};
}

void TestBackendProtections::achievedFromKeyStore_data()
{
    QTest::addColumn<int>("apiLevel");
    QTest::addColumn<DeviceEvent>("device");
    QTest::addColumn<Protections>("asked");
    QTest::addColumn<int>("validity");
    QTest::addColumn<int>("writeError");
    QTest::addColumn<QString>("writeMessage");
    QTest::addColumn<SecurityLevel>("level");
    QTest::addColumn<Protections>("written");
    // KeyInfo does not tell an unlocked device, so a read reports less than the write that made
    // the key.
    QTest::addColumn<Protections>("read");

    const DeviceEvent nothing = [](TestDevice &) {};
    const DeviceEvent authenticated = [](TestDevice &d) { d.authenticateUser(); };
    const DeviceEvent trusted = [](TestDevice &d) {
        d.authenticateUser();
        d.setKeyStoreHardware(TestDevice::KeyStoreHardware::TrustedEnvironment);
    };
    const DeviceEvent noStrongBox = [](TestDevice &d) {
        d.setStrongBoxAbsent(true);
        d.setKeyStoreHardware(TestDevice::KeyStoreHardware::TrustedEnvironment);
    };
    const Protections none = NoProtection;
    const Protections auth = UserAuthentication;
    const Protections biometric = UserAuthentication | InvalidatedByBiometricEnrollment;
    const QString ok;
    const QString needs23 = QStringLiteral("Protected entries need Android 6.0 (API 23) or later");
    const QString needs30 = QStringLiteral("Invalidation by biometric enrolment needs Android 11 (API 30) or later");
    const QString needs28 = QStringLiteral("An unlocked device and StrongBox need Android 9 (API 28) or later");
    const int failed = ProtectionUnavailable;

    QTest::newRow("22 nothing asked") << 22 << nothing << none << 0 << 0 << ok << UnknownSecurityLevel << none << none;
    QTest::newRow("22 authentication") << 22 << authenticated << auth << 60 << failed << needs23 << UnknownSecurityLevel << none << none;
    QTest::newRow("22 StrongBox") << 22 << nothing << Protections(StrongBox) << 0 << failed << needs23 << UnknownSecurityLevel << none << none;
    QTest::newRow("23 nothing asked") << 23 << nothing << none << 0 << 0 << ok << SoftwareSecurityLevel << none << none;
    // The host's RSA pairs, made with a KeyPairGeneratorSpec, stay in software.
    QTest::newRow("23 nothing asked, trusted") << 23 << trusted << none << 0 << 0 << ok << SoftwareSecurityLevel << none << none;
    QTest::newRow("23 authentication") << 23 << authenticated << auth << 60 << 0 << ok << SoftwareSecurityLevel << auth << auth;
    QTest::newRow("23 authentication, trusted") << 23 << trusted << auth << 60 << 0 << ok << TrustedEnvironmentSecurityLevel << auth << auth;
    QTest::newRow("23 biometric invalidation") << 23 << authenticated << biometric << 60 << failed << needs30 << UnknownSecurityLevel << none << none;
    QTest::newRow("28 biometric invalidation") << 28 << authenticated << biometric << 60 << failed << needs30 << UnknownSecurityLevel << none << none;
    QTest::newRow("23 unlocked device") << 23 << nothing << Protections(UnlockedDevice) << 0 << failed << needs28 << UnknownSecurityLevel << none << none;
    QTest::newRow("24 authentication") << 24 << authenticated << auth << 60 << 0 << ok << SoftwareSecurityLevel << auth << auth;
    QTest::newRow("30 biometric invalidation") << 30 << authenticated << biometric << 60 << 0 << ok << SoftwareSecurityLevel << biometric << biometric;
    QTest::newRow("28 unlocked device") << 28 << nothing << Protections(UnlockedDevice) << 0 << 0 << ok << SoftwareSecurityLevel << Protections(UnlockedDevice) << none;
    // Before API 31 KeyInfo tells secure hardware only: the write that made the key knows more.
    QTest::newRow("28 StrongBox") << 28 << nothing << Protections(StrongBox) << 0 << 0 << ok << StrongBoxSecurityLevel << Protections(StrongBox) << Protections(StrongBox);
    QTest::newRow("28 StrongBox absent") << 28 << noStrongBox << Protections(StrongBox) << 0 << 0 << ok << TrustedEnvironmentSecurityLevel << none << none;
    QTest::newRow("31 StrongBox") << 31 << nothing << Protections(StrongBox) << 0 << 0 << ok << StrongBoxSecurityLevel << Protections(StrongBox) << Protections(StrongBox);
    QTest::newRow("31 StrongBox absent") << 31 << noStrongBox << Protections(StrongBox) << 0 << 0 << ok << TrustedEnvironmentSecurityLevel << none << none;
    QTest::newRow("33 everything") << 33 << authenticated << (biometric | UnlockedDevice | StrongBox) << 30 << 0 << ok << StrongBoxSecurityLevel << (biometric | UnlockedDevice | StrongBox) << (biometric | StrongBox);
    QTest::newRow("33 authentication on every use") << 33 << authenticated << auth << 0 << failed
        << QStringLiteral("User authentication needs a validity of at least one second: authentication on every use is not offered")
        << UnknownSecurityLevel << none << none;
    QTest::newRow("33 invalidation without authentication") << 33 << nothing << Protections(InvalidatedByBiometricEnrollment) << 0 << failed
        << QStringLiteral("Invalidation by biometric enrolment needs user authentication") << UnknownSecurityLevel << none << none;
}

void TestBackendProtections::achievedFromKeyStore()
{
    QFETCH(int, apiLevel);
    QFETCH(DeviceEvent, device);
    QFETCH(Protections, asked);
    QFETCH(int, validity);
    QFETCH(int, writeError);
    QFETCH(QString, writeMessage);
    QFETCH(SecurityLevel, level);
    QFETCH(Protections, written);
    QFETCH(Protections, read);

    this->device->setApiLevel(apiLevel);
    device(*this->device);
    const Outcome writing = write(secret, asked, validity);
    QCOMPARE(int(writing.error), writeError);
    QCOMPARE(writing.errorString, writeMessage);
    QCOMPARE(int(writing.level), int(level));
    QCOMPARE(int(writing.protections), int(written));

    const Outcome reading = this->read();
    if (writeError != NoError) {
        // Nothing was stored: never an unprotected entry in place of a protected one.
        QCOMPARE(reading.error, EntryNotFound);
        QVERIFY(!settings->contains(key + QStringLiteral("/data")));
        return;
    }
    QCOMPARE(reading.error, NoError);
    QCOMPARE(reading.data, secret);
    // Before API 31 a read learns from KeyInfo only that the key is in secure hardware.
    const bool strongBoxUntold = apiLevel < 31 && level == StrongBoxSecurityLevel;
    QCOMPARE(int(reading.level), int(strongBoxUntold ? TrustedEnvironmentSecurityLevel : level));
    QCOMPARE(int(reading.protections), int(strongBoxUntold ? read & ~Protections(StrongBox) : read));
}

void TestBackendProtections::recoverableFailures_data()
{
    QTest::addColumn<int>("apiLevel");
    QTest::addColumn<Protections>("asked");
    QTest::addColumn<DeviceEvent>("event");
    QTest::addColumn<int>("readError");
    QTest::addColumn<QString>("readMessage");
    // Undoes the event where it can be undone; null where the entry is lost for good.
    QTest::addColumn<DeviceEvent>("recovery");
    // Whether the unprotected entry beside it stays readable.
    QTest::addColumn<bool>("othersKept");

    const Protections auth = UserAuthentication;
    const Protections biometric = UserAuthentication | InvalidatedByBiometricEnrollment;
    const DeviceEvent none;
    const DeviceEvent authenticate = [](TestDevice &d) { d.authenticateUser(); };

    for (int level : {23, 28, 33}) {
        const QByteArray prefix = QByteArray::number(level) + ' ';
        QTest::newRow(prefix + "validity passed") << level << auth << DeviceEvent([](TestDevice &d) { d.advanceClock(61); })
                                                  << int(UserNotAuthenticated) << QString::fromLatin1(notAuthenticated) << authenticate << true;
        QTest::newRow(prefix + "lock screen removed") << level << auth << DeviceEvent([](TestDevice &d) { d.removeScreenLock(); })
                                                      << int(KeyInvalidated) << QString::fromLatin1(invalidated) << none << true;
        QTest::newRow(prefix + "restored on a new device") << level << auth << DeviceEvent([](TestDevice &d) { d.restoreOnNewDevice(); })
                                                           << int(AccessError) << QStringLiteral("Could not retrieve the entry's key from keystore") << none << false;
        QTest::newRow(prefix + "busy") << level << auth << DeviceEvent([](TestDevice &d) { d.setKeyStoreBusy(true); })
                                       << int(KeyStoreBusy) << QString::fromLatin1(busy)
                                       << DeviceEvent([](TestDevice &d) { d.setKeyStoreBusy(false); }) << true;
    }
    for (int level : {30, 33}) {
        const QByteArray prefix = QByteArray::number(level) + ' ';
        QTest::newRow(prefix + "biometrics enrolled anew") << level << biometric << DeviceEvent([](TestDevice &d) { d.enrollBiometricsAnew(); })
                                                           << int(KeyInvalidated) << QString::fromLatin1(invalidated) << none << true;
        QTest::newRow(prefix + "enrolment, not bound to it") << level << auth << DeviceEvent([](TestDevice &d) { d.enrollBiometricsAnew(); })
                                                             << int(NoError) << QString() << none << true;
    }
    for (int level : {28, 33}) {
        const QByteArray prefix = QByteArray::number(level) + ' ';
        QTest::newRow(prefix + "device locked") << level << Protections(UnlockedDevice) << DeviceEvent([](TestDevice &d) { d.setDeviceLocked(true); })
                                                << int(UserNotAuthenticated) << QString::fromLatin1(notAuthenticated)
                                                << DeviceEvent([](TestDevice &d) { d.setDeviceLocked(false); }) << true;
    }
}

void TestBackendProtections::recoverableFailures()
{
    QFETCH(int, apiLevel);
    QFETCH(Protections, asked);
    QFETCH(DeviceEvent, event);
    QFETCH(int, readError);
    QFETCH(QString, readMessage);
    QFETCH(DeviceEvent, recovery);
    QFETCH(bool, othersKept);

    device->setApiLevel(apiLevel);
    device->authenticateUser();
    QCOMPARE(write(secret, asked).error, NoError);
    // An unprotected entry beside it, which no failure of the protected one may touch.
    ReadPasswordJob unprotectedRead(service);
    unprotectedRead.setAutoDelete(false);
    {
        WritePasswordJob job(service);
        job.setAutoDelete(false);
        job.setKey(QStringLiteral("bob"));
        job.setSettings(settings.get());
        job.setTextData(QStringLiteral("plain"));
        QCOMPARE(runJob(&job).error, NoError);
    }
    const QVariant storedType = settings->value(key + QStringLiteral("/type"));
    const QVariant storedData = settings->value(key + QStringLiteral("/data"));

    event(*device);
    const Outcome failed = read();
    QCOMPARE(int(failed.error), readError);
    QCOMPARE(failed.errorString, readMessage);
    if (readError != NoError) {
        QVERIFY(failed.data.isNull());
        // The entry is kept as it was, for a later read or a delete.
        QCOMPARE(settings->value(key + QStringLiteral("/type")), storedType);
        QCOMPARE(settings->value(key + QStringLiteral("/data")), storedData);
    }
    if (recovery) {
        recovery(*device);
        const Outcome again = read();
        QCOMPARE(again.error, NoError);
        QCOMPARE(again.data, secret);
    }

    device->setKeyStoreBusy(false);
    unprotectedRead.setKey(QStringLiteral("bob"));
    unprotectedRead.setSettings(settings.get());
    const JobResult other = runJob(&unprotectedRead);
    if (!othersKept) {
        QCOMPARE(other.error, AccessError);
        return;
    }
    // Up to API 22 only would the lock screen take the RSA pairs along.
    QCOMPARE(other.error, NoError);
    QCOMPARE(other.text, QStringLiteral("plain"));
}

void TestBackendProtections::writeFailures_data()
{
    QTest::addColumn<int>("apiLevel");
    // Whether a write stored the entry before the situation came about.
    QTest::addColumn<bool>("writtenBefore");
    QTest::addColumn<DeviceEvent>("situation");
    QTest::addColumn<int>("writeError");
    QTest::addColumn<QString>("writeMessage");
    // Undoes the situation where it can be undone; null where the key is lost for good.
    QTest::addColumn<DeviceEvent>("recovery");

    const DeviceEvent none;
    const DeviceEvent authenticate = [](TestDevice &d) { d.authenticateUser(); };
    const DeviceEvent validityPassed = [](TestDevice &d) { d.advanceClock(61); };
    for (int level : {23, 28, 33}) {
        const QByteArray prefix = QByteArray::number(level) + ' ';
        // The key is made, then refuses to encrypt: it stays for the next write.
        QTest::newRow(prefix + "first write, validity passed") << level << false << validityPassed
            << int(UserNotAuthenticated) << QString::fromLatin1(notAuthenticated) << authenticate;
        QTest::newRow(prefix + "first write, busy") << level << false
            << DeviceEvent([](TestDevice &d) { d.setKeyStoreBusy(true); }) << int(KeyStoreBusy) << QString::fromLatin1(busy)
            << DeviceEvent([](TestDevice &d) { d.setKeyStoreBusy(false); });
        QTest::newRow(prefix + "first write, too many keys") << level << false
            << DeviceEvent([](TestDevice &d) { d.setTooManyKeys(true); }) << int(TooManyKeys)
            << QStringLiteral("The keystore holds too many keys for a new entry")
            << DeviceEvent([](TestDevice &d) { d.setTooManyKeys(false); });
        QTest::newRow(prefix + "second write, validity passed") << level << true << validityPassed
            << int(UserNotAuthenticated) << QString::fromLatin1(notAuthenticated) << authenticate;
        QTest::newRow(prefix + "second write, lock screen removed") << level << true
            << DeviceEvent([](TestDevice &d) { d.removeScreenLock(); }) << int(KeyInvalidated)
            << QString::fromLatin1(invalidated) << none;
    }
}

void TestBackendProtections::writeFailures()
{
    QFETCH(int, apiLevel);
    QFETCH(bool, writtenBefore);
    QFETCH(DeviceEvent, situation);
    QFETCH(int, writeError);
    QFETCH(QString, writeMessage);
    QFETCH(DeviceEvent, recovery);

    device->setApiLevel(apiLevel);
    device->authenticateUser();
    if (writtenBefore)
        QCOMPARE(write(QByteArrayLiteral("earlier"), UserAuthentication).error, NoError);
    const QVariant storedData = settings->value(key + QStringLiteral("/data"));
    situation(*device);
    const Outcome failed = write(secret, UserAuthentication);
    QCOMPARE(int(failed.error), writeError);
    QCOMPARE(failed.errorString, writeMessage);
    // A failed write stores nothing: what the entry held before is still there.
    QCOMPARE(settings->value(key + QStringLiteral("/data")), storedData);
    if (!recovery)
        return;
    recovery(*device);
    QCOMPARE(write(secret, UserAuthentication).error, NoError);
    QCOMPARE(read().data, secret);
}

void TestBackendProtections::unprotectedFormUnchanged_data()
{
    QTest::addColumn<int>("apiLevel");
    for (int level : {22, 23, 28, 31, 33})
        QTest::newRow(QByteArray::number(level).constData()) << level;
}

void TestBackendProtections::unprotectedFormUnchanged()
{
    QFETCH(int, apiLevel);
    device->setApiLevel(apiLevel);
    // Whatever the level, an entry that asks for nothing keeps the form every release reads: the
    // mode word and one 2048-bit RSA block (or the envelope, for longer data).
    QCOMPARE(write(secret, NoProtection).error, NoError);
    QCOMPARE(settings->value(key + QStringLiteral("/type")).toString(), QStringLiteral("Binary"));
    const QByteArray block = settings->value(key + QStringLiteral("/data")).toByteArray();
    QCOMPARE(block.size(), 256);
    // Exactly the raw "RSA/ECB/PKCS1Padding" block of the data under the entry's key pair, as a
    // plain Java decryption finds it.
    const QString alias = service + QLatin1Char('/') + key;
    QVERIFY(!KeyStoreProbe::certificate(alias).isEmpty());
    QCOMPARE(KeyStoreProbe::decryptBlock(alias, block), secret);
    const QByteArray longData(1000, 'x');
    QCOMPARE(write(longData, NoProtection).error, NoError);
    QCOMPARE(settings->value(key + QStringLiteral("/data")).toByteArray().size(), 256 + 12 + 1000 + 16);
    QCOMPARE(read().data, longData);
}

void TestBackendProtections::protectedForm()
{
    device->setApiLevel(28);
    QCOMPARE(write(secret, StrongBox).error, NoError);
    QCOMPARE(settings->value(key + QStringLiteral("/type")).toString(), QStringLiteral("KeyStoreAesGcm:Binary"));
    const QByteArray payload = settings->value(key + QStringLiteral("/data")).toByteArray();
    QCOMPARE(payload.size(), 12 + secret.size() + 16);
    QVERIFY(!payload.contains(secret));

    WritePasswordJob text(service);

    text.setAutoDelete(false);
    text.setKey(key);
    text.setSettings(settings.get());
    text.setTextData(QStringLiteral("text"));
    QCOMPARE(runJob(&text).error, NoError);
    QCOMPARE(settings->value(key + QStringLiteral("/type")).toString(), QStringLiteral("KeyStoreAesGcm:Text"));
    ReadPasswordJob readText(service);
    readText.setAutoDelete(false);
    readText.setKey(key);
    readText.setSettings(settings.get());
    const JobResult textRead = runJob(&readText);
    QCOMPARE(textRead.text, QStringLiteral("text"));
    QVERIFY(!textRead.binary);

    // A payload moved to another entry does not decrypt there: the alias is bound into it.
    settings->setValue(QStringLiteral("other/type"), settings->value(key + QStringLiteral("/type")));
    settings->setValue(QStringLiteral("other/data"), settings->value(key + QStringLiteral("/data")));
    ReadPasswordJob moved(service);
    moved.setAutoDelete(false);
    moved.setKey(QStringLiteral("other"));
    moved.setSettings(settings.get());
    QCOMPARE(runJob(&moved).error, AccessError);

    // The delete removes the key with the values, as it removes a key pair.
    DeletePasswordJob removal(service);
    removal.setAutoDelete(false);
    removal.setKey(key);
    removal.setSettings(settings.get());
    QCOMPARE(runJob(&removal).error, NoError);
    ListPasswordsJob listing(service);
    listing.setAutoDelete(false);
    listing.setSettings(settings.get());
    QCOMPARE(runJob(&listing).error, NoError);
    QVERIFY(listing.keys().isEmpty());
    QVERIFY(listing.keyPairsWithoutData().isEmpty());
}

void TestBackendProtections::earlierReaderFailsCleanly()
{
    device->setApiLevel(33);
    device->authenticateUser();
    QCOMPARE(write(secret, UserAuthentication).error, NoError);
    // A release that knows no protected entries reads every entry as a key pair's, whatever its
    // "/type" says: this build's read of a plain type takes that very path.
    settings->setValue(key + QStringLiteral("/type"), QStringLiteral("Binary"));
    const Outcome earlier = read();
    QCOMPARE(earlier.error, OperationFailed);
    QCOMPARE(earlier.errorString, QStringLiteral("Could not create decryption cipher"));
    QVERIFY(earlier.data.isNull());
    // It failed where it asked the secret key's entry for a private key, which it has not; the
    // host counts such lookups as faults of the program, and this one is expected.
    QVERIFY(PantrelleHost::lookupFailureCount() > 0);
    PantrelleHost::resetDiagnostics();
    QCOMPARE(settings->value(key + QStringLiteral("/data")).toByteArray().size(), 12 + secret.size() + 16);
}

void TestBackendProtections::unprotectedEntryRefusesProtection()
{
    device->setApiLevel(28);
    QCOMPARE(write(secret, NoProtection).error, NoError);
    const Outcome refused = write(QByteArrayLiteral("new"), StrongBox);
    QCOMPARE(refused.error, ProtectionUnavailable);
    QCOMPARE(refused.errorString,
             QStringLiteral("The entry is kept without protections: delete it first to store it protected"));
    QCOMPARE(read().data, secret);
}

void TestBackendProtections::protectedEntryStaysProtected()
{
    device->setApiLevel(31);
    QCOMPARE(write(secret, StrongBox).error, NoError);
    const Outcome plain = write(QByteArrayLiteral("new"), NoProtection);
    QCOMPARE(plain.error, NoError);
    QCOMPARE(int(plain.level), int(StrongBoxSecurityLevel));
    QCOMPARE(plain.protections, Protections(StrongBox));
    QCOMPARE(settings->value(key + QStringLiteral("/type")).toString(), QStringLiteral("KeyStoreAesGcm:Binary"));
    QCOMPARE(read().data, QByteArrayLiteral("new"));
}

void TestBackendProtections::defaultProtections()
{
    device->setApiLevel(28);
    WritePasswordJob::setDefaultProtections(StrongBox);
    WritePasswordJob::setDefaultUserAuthenticationValidity(30);
    WritePasswordJob job(service);
    job.setAutoDelete(false);
    QCOMPARE(job.protections(), Protections(StrongBox));
    QCOMPARE(job.userAuthenticationValidity(), 30);
    job.setKey(key);
    job.setSettings(settings.get());
    QCOMPARE(runJob(&job).error, NoError);
    QCOMPARE(job.securityLevel(), StrongBoxSecurityLevel);
    // A job made before the change keeps what it had.
    WritePasswordJob::setDefaultProtections(NoProtection);
    QCOMPARE(job.protections(), Protections(StrongBox));
}

void TestBackendProtections::laterMembersLogNothing_data()
{
    QTest::addColumn<int>("apiLevel");
    QTest::addColumn<Protections>("asked");
    QTest::newRow("22 nothing asked") << 22 << Protections();
    QTest::newRow("23 authentication") << 23 << Protections(UserAuthentication);
    QTest::newRow("28 StrongBox") << 28 << Protections(StrongBox);
    QTest::newRow("30 biometric invalidation") << 30 << (UserAuthentication | InvalidatedByBiometricEnrollment);
}

void TestBackendProtections::laterMembersLogNothing()
{
    QFETCH(int, apiLevel);
    QFETCH(Protections, asked);
    device->setApiLevel(apiLevel);
    device->authenticateUser();
    const ExceptionLogRecorder recorder;
    // Members the level lacks (KeyInfo.getSecurityLevel before 31, the builder's later setters)
    // are asked for on every job; a description of each absence would flood an older device's log.
    QCOMPARE(write(secret, asked).error, NoError);
    QCOMPARE(read().error, NoError);
    QCOMPARE(ExceptionLogRecorder::descriptions(), QStringList());
    // A real failure is still described.
    device->setKeyStoreBusy(true);
    QVERIFY(read().error != NoError);
    QVERIFY(!ExceptionLogRecorder::descriptions().isEmpty());
}

QTEST_GUILESS_MAIN(TestBackendProtections)
#include "tst_backendprotections.moc"
