// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backendfixture.h"
#include "keystoreprobe.h"

#include <javacalls.h>
#include <jobrunner.h>
#include <keystoremodes.h>

#include "backends/android/keyalias_p.h"

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>

#include <jniapi.h>
#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Pantrelle;

class TestBackendEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { addKeyStoreModes(); }
    void initTestCase();
    void init() { fixture.init(); }
    void cleanup() { fixture.cleanup(); }

    void roundTrip_data();
    void roundTrip();
    void unsetDataStoresEmptyText();
    void secondWriteReusesKeyPair();
    void neverWrittenEntryIsNotFoundWithoutKeyStore();
    void deleteRemovesKeyPairAndValues();
    void entriesSharingAnAliasShareTheKeyPair();
    void storedFormIsOneRsaBlock_data();
    void storedFormIsOneRsaBlock();
    void certificateOfNewKeyPair();
    void suppliedSettingsVersusServiceSettings();
    void queuedJobsRunInOrderAndDeleteThemselves();
    void handlerMayDeleteJob_data();
    void handlerMayDeleteJob();
    void entriesOfFirstReleaseStayReadable();

private:
    BackendFixture fixture;
    QTemporaryDir serviceSettingsDirectory;
};

void TestBackendEntries::initTestCase()
{
    QVERIFY(serviceSettingsDirectory.isValid());
    // The settings that a job opens for its service land here, not in the user's configuration.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, serviceSettingsDirectory.path());
}

static QByteArray allByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

void TestBackendEntries::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("asText");

    QTest::newRow("text") << QStringLiteral("correct horse \u00e9\u4e2d\U0001F511").toUtf8() << true;
    QTest::newRow("empty text") << QByteArray("") << true;
    QTest::newRow("all byte values") << allByteValues() << false;
    QTest::newRow("empty binary") << QByteArray("") << false;
    QTest::newRow("245 bytes, one full block") << QByteArray(245, '\xa5') << false;
    QTest::newRow("245 bytes of text") << QByteArray(245, 'x') << true;
}

void TestBackendEntries::roundTrip()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, asText);

    const JobResult written = asText ? writeTextEntry(fixture.settings(), "roundtrip", "entry", QString::fromUtf8(data))
                                     : writeEntry(fixture.settings(), "roundtrip", "entry", data);
    QCOMPARE(written.error, NoError);
    QVERIFY(written.errorString.isNull());

    const JobResult read = readEntry(fixture.settings(), "roundtrip", "entry");
    QCOMPARE(read.error, NoError);
    QVERIFY(read.errorString.isNull());
    QCOMPARE(read.data, data);
    QVERIFY(!read.data.isNull());
    QCOMPARE(read.binary, !asText);
    QCOMPARE(fixture.settings()->value("entry/type").toString(), asText ? QStringLiteral("Text") : QStringLiteral("Binary"));
    if (asText)
        QCOMPARE(read.text, QString::fromUtf8(data));
}

void TestBackendEntries::unsetDataStoresEmptyText()
{
    WritePasswordJob job("unset");
    job.setAutoDelete(false);
    job.setKey("entry");
    job.setSettings(fixture.settings());
    QVERIFY(runJob(&job).finishedCount > 0);
    QCOMPARE(job.error(), NoError);

    const JobResult read = readEntry(fixture.settings(), "unset", "entry");
    QCOMPARE(read.error, NoError);
    QVERIFY(read.data.isEmpty());
    QCOMPARE(fixture.settings()->value("entry/type").toString(), QStringLiteral("Text"));
}

void TestBackendEntries::secondWriteReusesKeyPair()
{
    QCOMPARE(writeEntry(fixture.settings(), "again", "entry", "first").error, NoError);
    const QByteArray certificate = KeyStoreProbe::certificate("again/entry");
    QVERIFY(!certificate.isEmpty());

    {
        // A second write that tried to generate would fail here.
        PantrelleHost::ScopedException noGenerator(
            "getInstance", "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyPairGenerator;",
            PantrelleHost::Repeat::Always);
        QCOMPARE(writeTextEntry(fixture.settings(), "again", "entry", "second").error, NoError);
    }

    QCOMPARE(KeyStoreProbe::certificate("again/entry"), certificate);
    const JobResult read = readEntry(fixture.settings(), "again", "entry");
    QCOMPARE(read.error, NoError);
    QCOMPARE(read.text, QStringLiteral("second"));
    QCOMPARE(fixture.settings()->value("entry/type").toString(), QStringLiteral("Text"));
}

void TestBackendEntries::neverWrittenEntryIsNotFoundWithoutKeyStore()
{
    QCOMPARE(writeEntry(fixture.settings(), "absent", "other", "present").error, NoError);

    PantrelleHost::ScopedException noKeyStore("getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
                                              PantrelleHost::Repeat::Always);
    PantrelleHost::setKeyStoreLoadFails(true);
    const JobResult read = readEntry(fixture.settings(), "absent", "entry");
    QCOMPARE(read.error, EntryNotFound);
    QCOMPARE(read.errorString, QStringLiteral("Entry not found"));
    QVERIFY(read.data.isNull());
}

void TestBackendEntries::deleteRemovesKeyPairAndValues()
{
    QCOMPARE(writeEntry(fixture.settings(), "gone", "entry", "secret").error, NoError);
    QCOMPARE(writeEntry(fixture.settings(), "gone", "neighbour", "stays").error, NoError);
    QVERIFY(KeyStoreProbe::contains("gone/entry"));

    const JobResult deleted = deleteEntry(fixture.settings(), "gone", "entry");
    QCOMPARE(deleted.error, NoError);
    QVERIFY(deleted.errorString.isNull());

    QVERIFY(!KeyStoreProbe::contains("gone/entry"));
    QVERIFY(!fixture.settings()->contains("entry/data"));
    QVERIFY(!fixture.settings()->contains("entry/type"));
    QCOMPARE(readEntry(fixture.settings(), "gone", "entry").error, EntryNotFound);
    QCOMPARE(readEntry(fixture.settings(), "gone", "neighbour").data, QByteArray("stays"));

    // The key store forgets unknown aliases without complaint, so a second delete succeeds too.
    QCOMPARE(deleteEntry(fixture.settings(), "gone", "entry").error, NoError);
}

void TestBackendEntries::entriesSharingAnAliasShareTheKeyPair()
{
    QCOMPARE(keyAlias("a/b", "c"), keyAlias("a", "b/c"));
    QCOMPARE(writeEntry(fixture.settings(), "a/b", "c", "first").error, NoError);
    const QByteArray certificate = KeyStoreProbe::certificate("a/b/c");
    QCOMPARE(writeEntry(fixture.settings(), "a", "b/c", "second").error, NoError);
    QCOMPARE(KeyStoreProbe::certificate("a/b/c"), certificate);

    QCOMPARE(readEntry(fixture.settings(), "a/b", "c").data, QByteArray("first"));
    QCOMPARE(readEntry(fixture.settings(), "a", "b/c").data, QByteArray("second"));

    // Deleting one takes the shared key pair, and with it the other's only way to decrypt.
    QCOMPARE(deleteEntry(fixture.settings(), "a/b", "c").error, NoError);
    const JobResult orphan = readEntry(fixture.settings(), "a", "b/c");
    QCOMPARE(orphan.error, AccessError);
    QCOMPARE(orphan.errorString, QStringLiteral("Could not retrieve private key from keystore"));
}

void TestBackendEntries::storedFormIsOneRsaBlock_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("text") << QByteArray("stored as it came");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("245 bytes") << QByteArray(245, '\0');
}

void TestBackendEntries::storedFormIsOneRsaBlock()
{
    QFETCH(QByteArray, data);
    QCOMPARE(writeEntry(fixture.settings(), "form", "group/entry", data).error, NoError);

    QSettings stored(fixture.settings()->fileName(), QSettings::IniFormat);
    QCOMPARE(stored.allKeys(), QStringList({"group/entry/data", "group/entry/type"}));
    QCOMPARE(stored.value("group/entry/type").toString(), QStringLiteral("Binary"));
    const QByteArray payload = stored.value("group/entry/data").toByteArray();
    QCOMPARE(payload.size(), KeyStoreProbe::modulusBytes("form/group/entry"));
    QCOMPARE(KeyStoreProbe::decryptBlock("form/group/entry", payload), data);
    if (!data.isEmpty())
        QVERIFY(!fixture.settingsFile().contains(data));

    // PKCS #1 v1.5 padding is random: the same data never gives the same payload twice.
    QCOMPARE(writeEntry(fixture.settings(), "form", "group/entry", data).error, NoError);
    QVERIFY(stored.value("group/entry/data").toByteArray() != payload);
}

void TestBackendEntries::certificateOfNewKeyPair()
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QCOMPARE(writeEntry(fixture.settings(), "certified", "entry", "x").error, NoError);
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    const JniObject certificate = KeyStoreProbe::x509Certificate("certified/entry");
    QVERIFY(certificate.isValid());
    const JniObject subject =
        JavaCalls::callObject(certificate, "getSubjectX500Principal", "()Ljavax/security/auth/x500/X500Principal;");
    QCOMPARE(JavaCalls::callObject(subject, "getName", "()Ljava/lang/String;").toString(),
             QStringLiteral("CN=Pantrelle,O=Rozivoz Izodivoro"));
    QCOMPARE(JavaCalls::callObject(certificate, "getSerialNumber", "()Ljava/math/BigInteger;").toString(), QStringLiteral("1"));

    const auto moment = [&](const char *getter) {
        const JniObject date = JavaCalls::callObject(certificate, getter, "()Ljava/util/Date;");
        return QDateTime::fromMSecsSinceEpoch(JavaCalls::msecsSinceEpoch(date), Qt::UTC);
    };
    const QDateTime notBefore = moment("getNotBefore");
    const QDateTime notAfter = moment("getNotAfter");
    QVERIFY2(notBefore >= before && notBefore <= after, qPrintable(notBefore.toString(Qt::ISODate)));
    // 99 calendar years in the platform's time zone, which may differ from UTC by a day in a leap year.
    QVERIFY(qAbs(notBefore.addYears(99).secsTo(notAfter)) <= 24 * 3600);
    QCOMPARE(notAfter.date().year(), notBefore.date().year() + 99);
}

void TestBackendEntries::suppliedSettingsVersusServiceSettings()
{
    QCOMPARE(writeEntry(nullptr, "servicesettings", "entry", "own").error, NoError);
    QCOMPARE(writeEntry(fixture.settings(), "servicesettings", "entry", "supplied").error, NoError);

    QSettings serviceSettings("servicesettings", QString());
    QVERIFY(serviceSettings.fileName().startsWith(serviceSettingsDirectory.path()));
    QVERIFY(serviceSettings.contains("entry/data"));
    QCOMPARE(serviceSettings.value("entry/type").toString(), QStringLiteral("Binary"));
    QVERIFY(serviceSettings.value("entry/data") != fixture.settings()->value("entry/data"));

    QCOMPARE(readEntry(nullptr, "servicesettings", "entry").data, QByteArray("own"));
    QCOMPARE(readEntry(fixture.settings(), "servicesettings", "entry").data, QByteArray("supplied"));

    QCOMPARE(deleteEntry(nullptr, "servicesettings", "entry").error, NoError);
    serviceSettings.sync();
    QVERIFY(!serviceSettings.contains("entry/data"));
    QVERIFY(fixture.settings()->contains("entry/data"));
}

void TestBackendEntries::queuedJobsRunInOrderAndDeleteThemselves()
{
    QList<QPointer<Job>> jobs;
    QStringList outcomes;
    const auto record = [&](Job *job) {
        const auto read = qobject_cast<ReadPasswordJob *>(job);
        outcomes << QStringLiteral("%1 %2 %3").arg(job->metaObject()->className()).arg(job->error()).arg(read ? read->textData() : QString());
    };
    const auto queue = [&](Job *job) {
        job->setKey("entry");
        job->setSettings(fixture.settings());
        connect(job, &Job::finished, this, record);
        jobs << job;
        job->start();
    };

    auto *write = new WritePasswordJob("queue");
    write->setTextData("queued");
    queue(write);
    queue(new ReadPasswordJob("queue"));
    queue(new DeletePasswordJob("queue"));
    queue(new ReadPasswordJob("queue"));

    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 4, 60000);
    QCOMPARE(outcomes, QStringList({"Pantrelle::WritePasswordJob 0 ",
                                    "Pantrelle::ReadPasswordJob 0 queued",
                                    "Pantrelle::DeletePasswordJob 0 ",
                                    "Pantrelle::ReadPasswordJob 1 "}));
    for (const QPointer<Job> &job : qAsConst(jobs))
        QTRY_VERIFY(job.isNull());
}

void TestBackendEntries::handlerMayDeleteJob_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("write") << 0;
    QTest::newRow("read") << 1;
    QTest::newRow("delete") << 2;
}

void TestBackendEntries::handlerMayDeleteJob()
{
    QFETCH(int, kind);
    QCOMPARE(writeEntry(fixture.settings(), "deleted", "entry", "secret").error, NoError);

    Job *job = kind == 0 ? static_cast<Job *>(new WritePasswordJob("deleted"))
             : kind == 1 ? static_cast<Job *>(new ReadPasswordJob("deleted"))
                         : static_cast<Job *>(new DeletePasswordJob("deleted"));
    job->setKey("entry");
    job->setSettings(fixture.settings());
    QPointer<Job> watched(job);
    Error seen = Error(-1);
    // Nothing of the job may be touched after finished(): this handler frees it at once.
    connect(job, &Job::finished, this, [&](Job *finished) {
        seen = finished->error();
        delete finished;
    });
    job->start();
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 60000);
    QCOMPARE(seen, NoError);
}

void TestBackendEntries::entriesOfFirstReleaseStayReadable()
{
    // The key store directory and the settings file that release 0.1 wrote, copied so that the
    // jobs may change them.
    QDir data(QStringLiteral(PANTRELLE_HOST_TEST_DATA));
    const QDir keyStore(fixture.path(QStringLiteral("keystore")));
    QVERIFY(QDir().mkpath(keyStore.path()));
    QVERIFY(data.cd(QStringLiteral("keystore-0.1")));
    for (const QString &file : data.entryList(QDir::Files))
        QVERIFY(QFile::copy(data.filePath(file), keyStore.filePath(file)));
    const QString settingsFile = fixture.path(QStringLiteral("entries-0.1.ini"));
    QVERIFY(QFile::copy(QStringLiteral(PANTRELLE_HOST_TEST_DATA "/entries-0.1.ini"), settingsFile));
    QSettings settings(settingsFile, QSettings::IniFormat);
    const QString service = QStringLiteral("org.pantrelle.legacy");
    const int keyPairs = keyStore.entryList({QStringLiteral("*.key")}, QDir::Files).size();

    const JobResult oneBlock = readEntry(&settings, service, QStringLiteral("short"));
    QCOMPARE(oneBlock.errorString, QString());
    QCOMPARE(oneBlock.text, QStringLiteral("stored before device-like keys"));
    const JobResult envelope = readEntry(&settings, service, QStringLiteral("long"));
    QCOMPARE(envelope.errorString, QString());
    QCOMPARE(envelope.data, QByteArray(600, 'L'));

    // A rewrite keeps the old key pair, and a delete removes it.
    QCOMPARE(writeTextEntry(&settings, service, QStringLiteral("short"), QStringLiteral("rewritten")).errorString,
             QString());
    QCOMPARE(readEntry(&settings, service, QStringLiteral("short")).text, QStringLiteral("rewritten"));
    QCOMPARE(deleteEntry(&settings, service, QStringLiteral("long")).errorString, QString());
    QCOMPARE(readEntry(&settings, service, QStringLiteral("long")).error, EntryNotFound);
    QCOMPARE(keyStore.entryList({QStringLiteral("*.key")}, QDir::Files).size(), keyPairs - 1);
}

QTEST_GUILESS_MAIN(TestBackendEntries)
#include "tst_backendentries.moc"
