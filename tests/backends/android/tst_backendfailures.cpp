// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backendfixture.h"
#include "keystoreprobe.h"

#include <jobrunner.h>
#include <keystoremodes.h>

#include "job_p.h"

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>

#include <QtTest>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace Pantrelle;

namespace {

// One way in which the platform fails a job.
struct Fault
{
    enum Kind {
        None,
        JavaCall,          // every call of method with signature throws
        KeyStoreLoad,
        KeyGeneration,
        NoContext,         // no activity, and the application's context cannot be had
        MissingKeyPair,    // the entry's key pair has gone from the key store
        UnwritableSettings,
        MalformedSettings
    };

    Kind kind = None;
    QByteArray method;
    QByteArray signature;
};

// The mode that a read job holds is not public; this one shows it.
class ModeRevealingReadJob : public ReadPasswordJob
{
public:
    using ReadPasswordJob::ReadPasswordJob;
    JobPrivate::Mode mode() const { return d->mode; }
};

Fault javaCall(const char *method, const char *signature)
{
    return Fault{Fault::JavaCall, method, signature};
}

Fault fault(Fault::Kind kind)
{
    return Fault{kind, QByteArray(), QByteArray()};
}

const char keyStoreGetInstance[] = "(Ljava/lang/String;)Ljava/security/KeyStore;";
const char generatorGetInstance[] = "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyPairGenerator;";
const char getEntry[] = "(Ljava/lang/String;Ljava/security/KeyStore$ProtectionParameter;)Ljava/security/KeyStore$Entry;";
const char cipherGetInstance[] = "(Ljava/lang/String;)Ljavax/crypto/Cipher;";
const char cipherInit[] = "(ILjava/security/Key;)V";

using JobFactory = std::function<Job *(const QString &service)>;

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(JobFactory)

class TestBackendFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { addKeyStoreModes(); }
    void init() { fixture.init(); }
    void cleanup() { fixture.cleanup(); }

    void writeFailures_data();
    void writeFailures();
    void writeWithoutActivity();
    void readFailures_data();
    void readFailures();
    void deleteFailures_data();
    void deleteFailures();
    void deleteReportedFailedAfterRemoving();
    void undecryptablePayload_data();
    void undecryptablePayload();
    void unreadableSettings_data();
    void unreadableSettings();
    void runAfterAFailedRunReportsOnlyItself_data();
    void runAfterAFailedRunReportsOnlyItself();

private:
    // Puts fault in place for the job about to run; returns the settings object that job is to use.
    QSettings *apply(const Fault &fault, const QString &alias);

    BackendFixture fixture;
};

QSettings *TestBackendFailures::apply(const Fault &fault, const QString &alias)
{
    switch (fault.kind) {
    case Fault::None:
        break;
    case Fault::JavaCall:
        PantrelleHost::injectException(fault.method.constData(), fault.signature.constData(),
                                       PantrelleHost::Repeat::Always);
        break;
    case Fault::KeyStoreLoad:
        PantrelleHost::setKeyStoreLoadFails(true);
        break;
    case Fault::KeyGeneration:
        PantrelleHost::setKeyGenerationFails(true);
        break;
    case Fault::NoContext:
        PantrelleHost::setNoActivity(true);
        PantrelleHost::injectException("getApplicationContext", "()Landroid/content/Context;",
                                       PantrelleHost::Repeat::Always);
        break;
    case Fault::MissingKeyPair:
        if (!KeyStoreProbe::remove(alias))
            qWarning("Could not remove the key pair of %s", qPrintable(alias));
        break;
    case Fault::UnwritableSettings:
        return fixture.unwritableSettings();
    case Fault::MalformedSettings:
        return fixture.malformedSettings();
    }
    return fixture.settings();
}

void TestBackendFailures::writeFailures_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("writtenBefore");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("keyPairAfter");

    const QString openFailed = QStringLiteral("Could not open keystore");
    const QString noEntry = QStringLiteral("Could not retrieve private key from keystore");
    const QString noCipher = QStringLiteral("Could not create encryption cipher");
    const QString notEncrypted = QStringLiteral("Could not encrypt data");
    const QString notGenerated = QStringLiteral("Could not generate new private key");

    QTest::newRow("key store unavailable") << javaCall("getInstance", keyStoreGetInstance) << false << int(AccessError) << openFailed << false;
    QTest::newRow("key store unavailable, entry kept") << javaCall("getInstance", keyStoreGetInstance) << true << int(AccessError) << openFailed << true;
    QTest::newRow("key store load fails") << fault(Fault::KeyStoreLoad) << true << int(AccessError) << openFailed << true;
    QTest::newRow("no key pair generator") << javaCall("getInstance", generatorGetInstance) << false << int(OperationFailed)
                                           << QStringLiteral("Could not create private key generator") << false;
    QTest::newRow("generation fails") << fault(Fault::KeyGeneration) << false << int(OperationFailed) << notGenerated << false;
    QTest::newRow("no context") << fault(Fault::NoContext) << false << int(OperationFailed) << notGenerated << false;
    QTest::newRow("subject unparsable") << javaCall("<init>", "(Ljava/lang/String;)V") << false << int(OperationFailed) << notGenerated << false;
    QTest::newRow("entry unavailable") << javaCall("getEntry", getEntry) << true << int(AccessError) << noEntry << true;
    QTest::newRow("entry unavailable, new pair kept") << javaCall("getEntry", getEntry) << false << int(AccessError) << noEntry << true;
    QTest::newRow("no cipher") << javaCall("getInstance", cipherGetInstance) << true << int(OperationFailed) << noCipher << true;
    QTest::newRow("cipher init fails") << javaCall("init", cipherInit) << true << int(OperationFailed) << noCipher << true;
    QTest::newRow("stream write fails") << javaCall("write", "([B)V") << true << int(OperationFailed) << notEncrypted << true;
    QTest::newRow("stream close fails") << javaCall("close", "()V") << true << int(OperationFailed) << notEncrypted << true;
    QTest::newRow("no ciphertext") << javaCall("toByteArray", "()[B") << true << int(OperationFailed) << notEncrypted << true;
    QTest::newRow("settings not writable") << fault(Fault::UnwritableSettings) << false << int(AccessError)
                                           << QStringLiteral("Could not store data in settings: access error") << true;
    QTest::newRow("settings malformed") << fault(Fault::MalformedSettings) << false << int(OperationFailed)
                                        << QStringLiteral("Could not store data in settings: format error") << true;
}

void TestBackendFailures::writeFailures()
{
    QFETCH(Fault, fault);
    QFETCH(bool, writtenBefore);
    QFETCH(int, error);
    QFETCH(QString, message);
    QFETCH(bool, keyPairAfter);

    if (writtenBefore)
        QCOMPARE(writeEntry(fixture.settings(), "writer", "entry", "earlier").error, NoError);
    const QByteArray certificateBefore = KeyStoreProbe::certificate("writer/entry");
    const QByteArray settingsBefore = fixture.settingsFile();

    QSettings *settings = apply(fault, "writer/entry");
    const JobResult written = writeEntry(settings, "writer", "entry", "later");
    PantrelleHost::resetFaults();

    QCOMPARE(int(written.error), error);
    QCOMPARE(written.errorString, message);
    QCOMPARE(KeyStoreProbe::contains("writer/entry"), keyPairAfter);
    if (writtenBefore)
        QCOMPARE(KeyStoreProbe::certificate("writer/entry"), certificateBefore);
    QCOMPARE(fixture.settingsFile(), settingsBefore);
    if (writtenBefore)
        QCOMPARE(readEntry(fixture.settings(), "writer", "entry").data, QByteArray("earlier"));

    // Whatever the failure left behind, the next write succeeds and reuses a surviving key pair.
    const QByteArray certificateAfter = KeyStoreProbe::certificate("writer/entry");
    QCOMPARE(writeEntry(fixture.settings(), "writer", "entry", "retried").error, NoError);
    if (keyPairAfter)
        QCOMPARE(KeyStoreProbe::certificate("writer/entry"), certificateAfter);
    QCOMPARE(readEntry(fixture.settings(), "writer", "entry").data, QByteArray("retried"));
}

// A process without an activity (a service, or work before the activity exists) generates its
// key pairs with the application's context, and its entries read back as any others.
void TestBackendFailures::writeWithoutActivity()
{
    PantrelleHost::setNoActivity(true);
    const JobResult written = writeEntry(fixture.settings(), "service", "token", "from a service");
    const JobResult read = readEntry(fixture.settings(), "service", "token");
    PantrelleHost::resetFaults();

    QCOMPARE(int(written.error), int(NoError));
    QVERIFY(KeyStoreProbe::contains("service/token"));
    QCOMPARE(int(read.error), int(NoError));
    QCOMPARE(read.data, QByteArray("from a service"));
    QCOMPARE(readEntry(fixture.settings(), "service", "token").data, QByteArray("from a service"));
}

void TestBackendFailures::readFailures_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");

    const QString openFailed = QStringLiteral("Could not open keystore");
    const QString noEntry = QStringLiteral("Could not retrieve private key from keystore");
    const QString noCipher = QStringLiteral("Could not create decryption cipher");
    const QString notDecrypted = QStringLiteral("Could not decrypt data");
    const QString entry = QStringLiteral("entry");

    // An entry missing from the settings is reported before the key store is even opened.
    QTest::newRow("never written") << fault(Fault::None) << "absent" << int(EntryNotFound) << "Entry not found";
    QTest::newRow("never written, key store unavailable") << javaCall("getInstance", keyStoreGetInstance) << "absent"
                                                          << int(EntryNotFound) << "Entry not found";
    QTest::newRow("never written, load fails") << fault(Fault::KeyStoreLoad) << "absent" << int(EntryNotFound) << "Entry not found";
    QTest::newRow("key store unavailable") << javaCall("getInstance", keyStoreGetInstance) << entry << int(AccessError) << openFailed;
    QTest::newRow("key store load fails") << fault(Fault::KeyStoreLoad) << entry << int(AccessError) << openFailed;
    QTest::newRow("entry unavailable") << javaCall("getEntry", getEntry) << entry << int(AccessError) << noEntry;
    QTest::newRow("key pair missing") << fault(Fault::MissingKeyPair) << entry << int(AccessError) << noEntry;
    QTest::newRow("no cipher") << javaCall("getInstance", cipherGetInstance) << entry << int(OperationFailed) << noCipher;
    QTest::newRow("cipher init fails") << javaCall("init", cipherInit) << entry << int(OperationFailed) << noCipher;
    QTest::newRow("no private key") << javaCall("getPrivateKey", "()Ljava/security/PrivateKey;") << entry << int(OperationFailed) << noCipher;
    QTest::newRow("stream read fails") << javaCall("read", "()I") << entry << int(OperationFailed) << notDecrypted;
    QTest::newRow("no payload stream") << javaCall("<init>", "([B)V") << entry << int(OperationFailed) << notDecrypted;
    QTest::newRow("no cipher stream") << javaCall("<init>", "(Ljava/io/InputStream;Ljavax/crypto/Cipher;)V") << entry
                                      << int(OperationFailed) << notDecrypted;
}

void TestBackendFailures::readFailures()
{
    QFETCH(Fault, fault);
    QFETCH(QString, key);
    QFETCH(int, error);
    QFETCH(QString, message);

    QCOMPARE(writeEntry(fixture.settings(), "reader", "entry", "secret").error, NoError);
    QCOMPARE(writeTextEntry(fixture.settings(), "reader", "earlier", "read before").error, NoError);
    const QByteArray settingsBefore = fixture.settingsFile();
    const QByteArray certificateBefore = KeyStoreProbe::certificate("reader/entry");

    // One job reads twice, so that a failure is seen against what it held before.
    ModeRevealingReadJob job("reader");
    job.setAutoDelete(false);
    job.setSettings(fixture.settings());
    job.setKey("earlier");
    QVERIFY(runJob(&job).finishedCount > 0);
    QCOMPARE(job.error(), NoError);

    job.setKey(key);
    job.setSettings(apply(fault, "reader/entry"));
    QVERIFY(runJob(&job).finishedCount > 0);
    PantrelleHost::resetFaults();

    QCOMPARE(int(job.error()), error);
    QCOMPARE(job.errorString(), message);
    QCOMPARE(job.binaryData(), QByteArray("read before"));
    // The earlier read's mode stays too, although the entry itself was written as binary data.
    QCOMPARE(job.mode(), JobPrivate::Text);

    QCOMPARE(fixture.settingsFile(), settingsBefore);
    if (fault.kind != Fault::MissingKeyPair)
        QCOMPARE(KeyStoreProbe::certificate("reader/entry"), certificateBefore);
}

void TestBackendFailures::deleteFailures_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");

    const QString openFailed = QStringLiteral("Could not open keystore");
    const Fault keyPairNotRemoved = javaCall("deleteEntry", "(Ljava/lang/String;)V");
    QTest::newRow("key store unavailable") << javaCall("getInstance", keyStoreGetInstance) << int(AccessError) << openFailed;
    QTest::newRow("key store load fails") << fault(Fault::KeyStoreLoad) << int(AccessError) << openFailed;
    // The settings change first; a delete that fails there has not touched the key pair.
    QTest::newRow("settings not writable") << fault(Fault::UnwritableSettings) << int(AccessError)
                                           << QStringLiteral("Could not delete data from settings: access error");
    QTest::newRow("settings malformed") << fault(Fault::MalformedSettings) << int(OperationFailed)
                                        << QStringLiteral("Could not delete data from settings: format error");
    // The key pair fails after the settings have changed, and the entry is put back.
    QTest::newRow("key pair not removed") << keyPairNotRemoved << int(OperationFailed)
                                          << QStringLiteral("Could not remove private key from keystore");
}

void TestBackendFailures::deleteFailures()
{
    QFETCH(Fault, fault);
    QFETCH(int, error);
    QFETCH(QString, message);

    QCOMPARE(writeEntry(fixture.settings(), "deleter", "entry", "secret").error, NoError);
    QCOMPARE(writeEntry(fixture.settings(), "deleter", "other", "kept").error, NoError);
    const QByteArray settingsBefore = fixture.settingsFile();
    const QByteArray certificateBefore = KeyStoreProbe::certificate("deleter/entry");

    QSettings *settings = apply(fault, "deleter/entry");
    const JobResult deleted = deleteEntry(settings, "deleter", "entry");
    PantrelleHost::resetFaults();

    // A delete that reports a failure leaves the entry as it was.
    QCOMPARE(int(deleted.error), error);
    QCOMPARE(deleted.errorString, message);
    QCOMPARE(KeyStoreProbe::certificate("deleter/entry"), certificateBefore);
    QCOMPARE(fixture.settingsFile(), settingsBefore);
    QCOMPARE(readEntry(fixture.settings(), "deleter", "entry").data, QByteArray("secret"));

    // The next delete removes it whole, and no other entry.
    QCOMPARE(deleteEntry(fixture.settings(), "deleter", "entry").error, NoError);
    QVERIFY(!KeyStoreProbe::contains("deleter/entry"));
    QCOMPARE(readEntry(fixture.settings(), "deleter", "entry").error, EntryNotFound);
    QCOMPARE(readEntry(fixture.settings(), "deleter", "other").data, QByteArray("kept"));
}

// A key store may fail a removal that it has carried out; the entry is then gone, as reported.
void TestBackendFailures::deleteReportedFailedAfterRemoving()
{
    QCOMPARE(writeEntry(fixture.settings(), "deleter", "entry", "secret").error, NoError);
    QVERIFY(KeyStoreProbe::remove("deleter/entry"));
    PantrelleHost::injectException("deleteEntry", "(Ljava/lang/String;)V", PantrelleHost::Repeat::Always);
    const JobResult deleted = deleteEntry(fixture.settings(), "deleter", "entry");
    PantrelleHost::resetFaults();

    QCOMPARE(deleted.error, NoError);
    QVERIFY(!fixture.settings()->contains("entry/data"));
    QVERIFY(!fixture.settings()->contains("entry/type"));
    QCOMPARE(readEntry(fixture.settings(), "deleter", "entry").error, EntryNotFound);
}

void TestBackendFailures::undecryptablePayload_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("empty") << "empty";
    QTest::newRow("first byte flipped") << "first";
    QTest::newRow("last byte flipped") << "last";
    QTest::newRow("one byte short") << "short";
    QTest::newRow("one byte more") << "long";
    QTest::newRow("another entry's payload") << "other";
}

void TestBackendFailures::undecryptablePayload()
{
    QFETCH(QString, damage);

    QCOMPARE(writeEntry(fixture.settings(), "damaged", "entry", "secret").error, NoError);
    QCOMPARE(writeEntry(fixture.settings(), "damaged", "other", "other secret").error, NoError);
    QSettings *settings = fixture.settings();
    QByteArray payload = settings->value("entry/data").toByteArray();
    if (damage == "empty")
        payload.clear();
    else if (damage == "first")
        payload[0] = char(payload.at(0) ^ 0x01);
    else if (damage == "last")
        payload[payload.size() - 1] = char(payload.at(payload.size() - 1) ^ 0x01);
    else if (damage == "short")
        payload.chop(1);
    else if (damage == "long")
        payload.append('\0');
    else
        payload = settings->value("other/data").toByteArray();
    settings->setValue("entry/data", payload);

    const JobResult read = readEntry(settings, "damaged", "entry");
    QCOMPARE(read.error, OperationFailed);
    QCOMPARE(read.errorString, QStringLiteral("Could not decrypt data"));
    QVERIFY(read.data.isNull());
    QCOMPARE(readEntry(settings, "damaged", "other").data, QByteArray("other secret"));
}

void TestBackendFailures::unreadableSettings_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("directoryInPlace");

    for (const char *operation : {"read", "write", "delete"}) {
        QTest::addRow("%s, directory in place of the file", operation) << operation << true;
        QTest::addRow("%s, file without read permission", operation) << operation << false;
    }
}

void TestBackendFailures::unreadableSettings()
{
    QFETCH(QString, operation);
    QFETCH(bool, directoryInPlace);

    if (!directoryInPlace && geteuid() == 0)
        QSKIP("root reads a file whatever its permissions");
    QCOMPARE(writeEntry(fixture.settings(), "unreadable", "entry", "secret").error, NoError);
    const QByteArray settingsBefore = fixture.settingsFile();

    // Settings opened while the file could not be read hold nothing at all.
    const QString fileName = directoryInPlace ? fixture.path("directory.ini") : fixture.settings()->fileName();
    if (directoryInPlace)
        QVERIFY(QDir().mkpath(fileName));
    else
        QVERIFY(QFile::setPermissions(fileName, QFileDevice::Permissions()));
    QSettings unreadable(fileName, QSettings::IniFormat);

    JobResult result;
    if (operation == "read")
        result = readEntry(&unreadable, "unreadable", "entry");
    else if (operation == "write")
        result = writeEntry(&unreadable, "unreadable", "entry", "later");
    else
        result = deleteEntry(&unreadable, "unreadable", "entry");
    QCOMPARE(result.finishedCount, 1);
    QCOMPARE(result.error, AccessError);
    QCOMPARE(result.errorString, QStringLiteral("Could not read data from settings: access error"));

    if (!directoryInPlace)
        QVERIFY(QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(QFileInfo(fileName).isDir() == directoryInPlace);
    QCOMPARE(fixture.settingsFile(), settingsBefore);
    QVERIFY(KeyStoreProbe::contains("unreadable/entry"));
    QCOMPARE(readEntry(fixture.settings(), "unreadable", "entry").data, QByteArray("secret"));
}

void TestBackendFailures::runAfterAFailedRunReportsOnlyItself_data()
{
    QTest::addColumn<JobFactory>("create");

    QTest::newRow("write") << JobFactory([](const QString &service) {
        auto *job = new WritePasswordJob(service);
        job->setTextData(QStringLiteral("again"));
        return job;
    });
    QTest::newRow("read") << JobFactory([](const QString &service) { return new ReadPasswordJob(service); });
    QTest::newRow("delete") << JobFactory([](const QString &service) { return new DeletePasswordJob(service); });
    QTest::newRow("list") << JobFactory([](const QString &service) { return new ListPasswordsJob(service); });
    QTest::newRow("clear") << JobFactory([](const QString &service) { return new DeleteAllPasswordsJob(service); });
}

void TestBackendFailures::runAfterAFailedRunReportsOnlyItself()
{
    QFETCH(JobFactory, create);

    QCOMPARE(writeEntry(fixture.settings(), "rerun", "entry", "secret").error, NoError);
    const std::unique_ptr<Job> job(create(QStringLiteral("rerun")));
    job->setAutoDelete(false);
    job->setSettings(fixture.settings());
    job->setKey(QStringLiteral("entry"));

    // Every kind of job opens the key store, so each fails here for real.
    PantrelleHost::setKeyStoreLoadFails(true);
    QVERIFY(runJob(job.get()).finishedCount > 0);
    PantrelleHost::resetFaults();
    QCOMPARE(job->error(), AccessError);
    QCOMPARE(job->errorString(), QStringLiteral("Could not open keystore"));

    QVERIFY(runJob(job.get()).finishedCount > 0);
    QCOMPARE(job->error(), NoError);
    QVERIFY2(job->errorString().isEmpty(), qPrintable(job->errorString()));
}

QTEST_GUILESS_MAIN(TestBackendFailures)
#include "tst_backendfailures.moc"
