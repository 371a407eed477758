// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobrunner.h"
#include "keystoremodes.h"
#include "privatekeyring.h"

#include <pantrelle/keychain.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtDBus/QDBusConnectionInterface>
#include <QtTest/QtTest>

#include <memory>
#include <vector>

namespace {

const QString service = QStringLiteral("org.pantrelle.jobs");

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

JobResult listEntries(const QString &ofService, QStringList *keys)
{
    Pantrelle::ListPasswordsJob job(ofService);
    job.setAutoDelete(false);
    const JobResult result = runJob(&job);
    *keys = sorted(job.keys());
    // The keyring has no half-written entries to report.
    if (!job.keyPairsWithoutData().isEmpty() || !job.dataWithoutKeyPair().isEmpty())
        keys->append(QStringLiteral("<half-written entries reported>"));
    return result;
}

JobResult clearEntries(const QString &ofService)
{
    Pantrelle::DeleteAllPasswordsJob job(ofService);
    job.setAutoDelete(false);
    return runJob(&job);
}

} // namespace

// The jobs, with no configuration, on a keyring of the test's own: they keep each entry as an
// item that secret-tool, an independent client, finds and writes alike, in both key store modes,
// on any thread, and every failure of the keyring ends a job in bounded time with its code.
class TestSecretServiceJobs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void roundTrips_data();
    void roundTrips();
    void readsWhatSecretToolStored_data();
    void readsWhatSecretToolStored();
    void rewriteKeepsOneItem();
    void missingEntry();
    void oversizedDataIsRefused();
    void listAndClearAgreeWithSecretTool();
    void lockedCollectionFailsAndKeepsTheItem();
    void serviceKilledDuringJob();
    void availability();
    void jobsOnSeveralThreads();
    void busCaptureOfJobsHoldsNoSecret();

private:
    QByteArray lookup(const QString &ofService, const QString &key) const
    {
        return keyring.secretTool({QStringLiteral("lookup"), QStringLiteral("service"), ofService, QStringLiteral("key"), key});
    }

    PrivateKeyring keyring;
};

void TestSecretServiceJobs::initTestCase_data()
{
    addKeyStoreModes();
}

void TestSecretServiceJobs::initTestCase()
{
    QVERIFY2(keyring.startBus(), qPrintable(keyring.errorString()));
    QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
    // The jobs reach the session bus of the process, which nothing has opened yet.
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toUtf8());
    QVERIFY(qEnvironmentVariableIsEmpty("PANTRELLE_BACKEND"));
}

void TestSecretServiceJobs::init()
{
    applyKeyStoreMode();
}

void TestSecretServiceJobs::cleanup()
{
    if (!keyring.connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value())
        QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
    keyring.unlockDefaultCollection();
    QCOMPARE(clearEntries(service).error, Pantrelle::NoError);
}

void TestSecretServiceJobs::roundTrips_data()
{
    QTest::addColumn<QString>("entryService");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("binary");
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte.append(char(byte));
    QByteArray megabyte(1024 * 1024, '\0');
    for (int i = 0; i < megabyte.size(); ++i)
        megabyte[i] = char((quint32(i) * 7919u) >> 3);
    QTest::newRow("text") << service << "alice" << QByteArray("correct horse battery staple") << false;
    QTest::newRow("utf-8 text") << service << "bob" << QString::fromUtf8("pässwörd ✓ 密码").toUtf8() << false;
    QTest::newRow("every byte") << service << "bytes" << everyByte << true;
    QTest::newRow("empty text") << service << "empty text" << QByteArray("") << false;
    QTest::newRow("empty binary") << service << "empty binary" << QByteArray("") << true;
    QTest::newRow("1 MB") << service << "large" << megabyte << true;
    QTest::newRow("key with slashes and spaces") << service << "//a b//c/" << QByteArray("s1") << false;
    QTest::newRow("key of symbols") << service << "=;:\"'\\\n\t%1 *?" << QByteArray("s2") << false;
    QTest::newRow("non-latin names") << QString::fromUtf8("сервис/服务") << QString::fromUtf8("ключ🔑")
                                     << QByteArray("s3") << false;
    QTest::newRow("empty key") << service << "" << QByteArray("s4") << false;
}

// What a job writes, a job reads back with its mode, and secret-tool finds under the two
// attributes as the same bytes, marked with the schema and the mode.
void TestSecretServiceJobs::roundTrips()
{
    QFETCH(QString, entryService);
    QFETCH(QString, key);
    QFETCH(QByteArray, data);
    QFETCH(bool, binary);

    const JobResult written = binary ? writeEntry(nullptr, entryService, key, data)
                                     : writeTextEntry(nullptr, entryService, key, QString::fromUtf8(data));
    QVERIFY2(written.error == Pantrelle::NoError, qPrintable(written.errorString));
    QCOMPARE(written.finishedCount, 1);

    const JobResult read = readEntry(nullptr, entryService, key);
    QVERIFY2(read.error == Pantrelle::NoError, qPrintable(read.errorString));
    QCOMPARE(read.data, data);
    QVERIFY(!read.data.isNull());
    QCOMPARE(read.binary, binary);

    // secret-tool finds the same bytes by the two names alone, and by the schema and the mode.
    QCOMPARE(lookup(entryService, key), data);
    const QStringList marked{QStringLiteral("service"), entryService, QStringLiteral("key"), key,
                             QStringLiteral("xdg:schema"), QStringLiteral("org.pantrelle.Secret"),
                             QStringLiteral("pantrelle:mode"), binary ? QStringLiteral("binary") : QStringLiteral("text")};
    QCOMPARE(keyring.secretTool(QStringList{QStringLiteral("lookup")} + marked), data);

    QCOMPARE(deleteEntry(nullptr, entryService, key).error, Pantrelle::NoError);
    QVERIFY(lookup(entryService, key).isNull());
    QCOMPARE(readEntry(nullptr, entryService, key).error, Pantrelle::EntryNotFound);
}

void TestSecretServiceJobs::readsWhatSecretToolStored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("secret");
    QTest::newRow("ascii") << "stored by tool" << QByteArray("tool secret");
    QTest::newRow("utf-8") << QString::fromUtf8("ключ") << QString::fromUtf8("gespeichert ✓").toUtf8();
}

// An item another client stored under the two attributes reads as text, its bytes unchanged.
void TestSecretServiceJobs::readsWhatSecretToolStored()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, secret);
    QVERIFY(!keyring.secretTool({QStringLiteral("store"), QStringLiteral("--label=tool"), QStringLiteral("service"), service,
                                 QStringLiteral("key"), key},
                                secret)
                 .isNull());
    const JobResult read = readEntry(nullptr, service, key);
    QVERIFY2(read.error == Pantrelle::NoError, qPrintable(read.errorString));
    QCOMPARE(read.data, secret);
    QCOMPARE(read.text, QString::fromUtf8(secret));
    QVERIFY(!read.binary);
}

// A second write of an entry replaces its secret and mode in the one item.
void TestSecretServiceJobs::rewriteKeepsOneItem()
{
    QCOMPARE(writeTextEntry(nullptr, service, QStringLiteral("twice"), QStringLiteral("first")).error, Pantrelle::NoError);
    QCOMPARE(writeEntry(nullptr, service, QStringLiteral("twice"), "second").error, Pantrelle::NoError);
    QCOMPARE(keyring.secretToolAttributes({QStringLiteral("service"), service}, QStringLiteral("key")),
             QStringList{QStringLiteral("twice")});
    const JobResult read = readEntry(nullptr, service, QStringLiteral("twice"));
    QCOMPARE(read.data, QByteArray("second"));
    QVERIFY(read.binary);
}

// A read of an entry that is not there reports it as a device does; a delete of it succeeds.
void TestSecretServiceJobs::missingEntry()
{
    const JobResult read = readEntry(nullptr, service, QStringLiteral("never written"));
    QCOMPARE(read.error, Pantrelle::EntryNotFound);
    QCOMPARE(read.errorString, QStringLiteral("Entry not found"));
    QCOMPARE(read.finishedCount, 1);
    QCOMPARE(deleteEntry(nullptr, service, QStringLiteral("never written")).error, Pantrelle::NoError);
}

void TestSecretServiceJobs::oversizedDataIsRefused()
{
    const JobResult written = writeEntry(nullptr, service, QStringLiteral("too large"), QByteArray(1024 * 1024 + 1, 'x'));
    QCOMPARE(written.error, Pantrelle::OperationFailed);
    QCOMPARE(written.errorString, QStringLiteral("Data too large: an entry holds at most 1 MB (1048576 bytes)"));
    QVERIFY(lookup(service, QStringLiteral("too large")).isNull());
}

// The listing is the keys secret-tool finds for the service, whoever wrote them; a clear leaves
// secret-tool nothing of the service and the other services' items in place.
void TestSecretServiceJobs::listAndClearAgreeWithSecretTool()
{
    const QString otherService = QStringLiteral("org.pantrelle.jobs.other");
    for (const QString &key : {QStringLiteral("one"), QStringLiteral("two/three"), QStringLiteral("four five")})
        QCOMPARE(writeTextEntry(nullptr, service, key, QStringLiteral("value of ") + key).error, Pantrelle::NoError);
    QCOMPARE(writeTextEntry(nullptr, otherService, QStringLiteral("one"), QStringLiteral("other")).error, Pantrelle::NoError);
    QVERIFY(!keyring.secretTool({QStringLiteral("store"), QStringLiteral("--label=tool"), QStringLiteral("service"), service,
                                 QStringLiteral("key"), QStringLiteral("by tool")},
                                "tool")
                 .isNull());

    QStringList keys;
    QCOMPARE(listEntries(service, &keys).error, Pantrelle::NoError);
    const QStringList found = keyring.secretToolAttributes({QStringLiteral("service"), service}, QStringLiteral("key"));
    QCOMPARE(keys, found);
    QCOMPARE(keys, sorted({QStringLiteral("one"), QStringLiteral("two/three"), QStringLiteral("four five"),
                           QStringLiteral("by tool")}));

    QCOMPARE(clearEntries(service).error, Pantrelle::NoError);
    QCOMPARE(keyring.secretToolAttributes({QStringLiteral("service"), service}, QStringLiteral("key")), QStringList());
    QCOMPARE(listEntries(service, &keys).error, Pantrelle::NoError);
    QCOMPARE(keys, QStringList());
    QCOMPARE(lookup(otherService, QStringLiteral("one")), QByteArray("other"));
    QCOMPARE(clearEntries(otherService).error, Pantrelle::NoError);
}

// gnome-keyring without a prompter dismisses the unlock prompt of a locked collection: every job
// ends as denied by the user, well within the time a person would wait, and the item stays.
void TestSecretServiceJobs::lockedCollectionFailsAndKeepsTheItem()
{
    QCOMPARE(writeTextEntry(nullptr, service, QStringLiteral("kept"), QStringLiteral("kept value")).error,
             Pantrelle::NoError);
    QVERIFY(keyring.lockDefaultCollection());
    QElapsedTimer elapsed;
    elapsed.start();
    const JobResult jobs[] = {writeTextEntry(nullptr, service, QStringLiteral("kept"), QStringLiteral("new")),
                              readEntry(nullptr, service, QStringLiteral("kept")),
                              deleteEntry(nullptr, service, QStringLiteral("kept")), clearEntries(service)};
    for (const JobResult &job : jobs) {
        QCOMPARE(job.error, Pantrelle::AccessDeniedByUser);
        QCOMPARE(job.errorString, QStringLiteral("Access to the keyring was denied by the user"));
        QCOMPARE(job.finishedCount, 1);
    }
    QVERIFY2(elapsed.elapsed() < 30000, QByteArray::number(elapsed.elapsed()).constData());
    QVERIFY(keyring.unlockDefaultCollection());
    QCOMPARE(lookup(service, QStringLiteral("kept")), QByteArray("kept value"));
}

// A keyring that dies while a job waits for it ends the job with an access error, long before
// the call's time-out; once the keyring is back, the next job reaches it.
void TestSecretServiceJobs::serviceKilledDuringJob()
{
    QCOMPARE(writeTextEntry(nullptr, service, QStringLiteral("survivor"), QStringLiteral("value")).error,
             Pantrelle::NoError);
    keyring.pauseKeyring();
    QTimer::singleShot(300, [this] { keyring.killKeyring(); });
    QElapsedTimer elapsed;
    elapsed.start();
    const JobResult read = readEntry(nullptr, service, QStringLiteral("survivor"));
    QCOMPARE(read.error, Pantrelle::AccessError);
    QCOMPARE(read.errorString.section(QLatin1Char(':'), 0, 0), QStringLiteral("The Secret Service went away during the operation"));
    QCOMPARE(read.finishedCount, 1);
    QVERIFY2(elapsed.elapsed() < 10000, QByteArray::number(elapsed.elapsed()).constData());

    QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
    const JobResult again = readEntry(nullptr, service, QStringLiteral("survivor"));
    QVERIFY2(again.error == Pantrelle::NoError, qPrintable(again.errorString));
    QCOMPARE(again.data, QByteArray("value"));
}

// isAvailable() follows the service on the bus, in bounded time.
void TestSecretServiceJobs::availability()
{
    QVERIFY(Pantrelle::isAvailable());
    keyring.killKeyring();
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!Pantrelle::isAvailable());
    QVERIFY2(elapsed.elapsed() < 7000, QByteArray::number(elapsed.elapsed()).constData());
    const JobResult read = readEntry(nullptr, service, QStringLiteral("anything"));
    QVERIFY(read.error == Pantrelle::NoBackendAvailable || read.error == Pantrelle::AccessError);
    QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
    QVERIFY(Pantrelle::isAvailable());
}

// Jobs of several threads, each with its own event loop and so its own client, all reach the
// keyring; each thread's client goes with its thread.
void TestSecretServiceJobs::jobsOnSeveralThreads()
{
    constexpr int threadCount = 4;
    constexpr int entriesPerThread = 5;
    std::vector<std::unique_ptr<QThread>> threads;
    QVector<QStringList> failures(threadCount);
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([t, &failures] {
            for (int e = 0; e < entriesPerThread; ++e) {
                const QString key = QStringLiteral("thread %1 entry %2").arg(t).arg(e);
                const QByteArray value = key.toUtf8() + " value";
                const JobResult written = writeEntry(nullptr, service, key, value);
                const JobResult read = readEntry(nullptr, service, key);
                if (written.error != Pantrelle::NoError || read.error != Pantrelle::NoError || read.data != value)
                    failures[t].append(key + QStringLiteral(": ") + written.errorString + read.errorString);
            }
        }));
        threads.back()->start();
    }
    for (const auto &thread : threads)
        QVERIFY(thread->wait(120000));
    for (const QStringList &failed : qAsConst(failures))
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    QStringList keys;
    QCOMPARE(listEntries(service, &keys).error, Pantrelle::NoError);
    QCOMPARE(keys.size(), threadCount * entriesPerThread);
}

// A capture of the bus while jobs write and read an entry holds no copy of the secret.
void TestSecretServiceJobs::busCaptureOfJobsHoldsNoSecret()
{
    QTemporaryDir directory;
    const QString capturePath = directory.filePath(QStringLiteral("bus.pcap"));
    QProcess monitor;
    monitor.setStandardOutputFile(capturePath);
    monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--pcap"), QStringLiteral("--address"), keyring.busAddress()});
    QVERIFY(monitor.waitForStarted());
    QVERIFY2(keyring.markCapture(capturePath, "pantrelle-capture-started"), "dbus-monitor captured nothing");

    const QByteArray secret = "pantrelle-job-secret-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(writeEntry(nullptr, service, QStringLiteral("captured"), secret).error, Pantrelle::NoError);
    QCOMPARE(readEntry(nullptr, service, QStringLiteral("captured")).data, secret);
    QVERIFY2(keyring.markCapture(capturePath, "pantrelle-capture-ended"), "dbus-monitor stopped capturing");
    monitor.kill();
    monitor.waitForFinished();

    QFile capture(capturePath);
    QVERIFY(capture.open(QIODevice::ReadOnly));
    const QByteArray captured = capture.readAll();
    QVERIFY(captured.contains("CreateItem") || captured.contains("SetSecret"));
    QVERIFY(!captured.contains(secret));
}

QTEST_GUILESS_MAIN(TestSecretServiceJobs)
#include "tst_secretservicejobs.moc"
