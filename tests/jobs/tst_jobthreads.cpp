// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "scriptedjob.h"
#include "steppedthreads.h"

#include <keystoremodes.h>

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>

#include <QtCore/QFileDevice>
#include <QtCore/QHash>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadStorage>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>
#include <mutex>

using namespace Pantrelle;

namespace {

const QString service = QStringLiteral("org.pantrelle.threads");

// What one job ended with, written on the job's thread.
struct Outcome
{
    QString name;
    bool onOwnThread = false;
    int error = -1;
    QByteArray data;
};

// Every job's end, in the order in which the jobs finished; shared by all threads.
class Outcomes
{
public:
    void add(const Outcome &outcome)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        list.append(outcome);
    }
    QList<Outcome> all()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
    QStringList names()
    {
        QStringList names;
        for (const Outcome &outcome : all())
            names.append(outcome.name);
        return names;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        list.clear();
    }

private:
    std::mutex mutex;
    QList<Outcome> list;
};

Outcomes outcomes;

// The settings format of the test: QDataStream of the map. Its write function notes every write
// made on a thread other than the one that created the settings object.
std::mutex settingsThreadsMutex;
QHash<QString, QThread *> settingsThreads;
std::atomic<int> settingsWritesElsewhere{0};
QSettings::Format recordingFormat = QSettings::InvalidFormat;

bool readSettings(QIODevice &device, QSettings::SettingsMap &map)
{
    QDataStream in(&device);
    in >> map;
    return in.status() == QDataStream::Ok;
}

bool writeSettings(QIODevice &device, const QSettings::SettingsMap &map)
{
    const auto *file = qobject_cast<QFileDevice *>(&device);
    {
        const std::lock_guard<std::mutex> lock(settingsThreadsMutex);
        if (!file || settingsThreads.value(file->fileName()) != QThread::currentThread())
            ++settingsWritesElsewhere;
    }
    QDataStream out(&device);
    out << map;
    return out.status() == QDataStream::Ok;
}

// One settings object per thread, made on that thread and deleted when it ends.
QThreadStorage<QSettings *> threadSettings;
std::unique_ptr<QTemporaryDir> settingsDirectory;
std::atomic<int> settingsCount{0};

QSettings *settingsOfThisThread()
{
    if (!threadSettings.hasLocalData()) {
        const QString fileName = settingsDirectory->filePath(QStringLiteral("settings-%1.dat").arg(++settingsCount));
        {
            const std::lock_guard<std::mutex> lock(settingsThreadsMutex);
            settingsThreads.insert(fileName, QThread::currentThread());
        }
        threadSettings.setLocalData(new QSettings(fileName, recordingFormat));
    }
    return threadSettings.localData();
}

enum class Kind { Write, Read, Delete };

// A job of this thread, named after its entry, which records its end. It deletes itself after
// finished() unless kept.
Job *makeJob(Kind kind, const QString &name, const QString &entry)
{
    Job *job = nullptr;
    switch (kind) {
    case Kind::Write: {
        auto *write = new WritePasswordJob(service);
        write->setBinaryData(entry.toUtf8());
        job = write;
        break;
    }
    case Kind::Read:
        job = new ReadPasswordJob(service);
        break;
    case Kind::Delete:
        job = new DeletePasswordJob(service);
        break;
    }
    job->setKey(entry);
    job->setSettings(settingsOfThisThread());
    QThread *const ownThread = QThread::currentThread();
    QObject::connect(job, &Job::finished, job, [name, ownThread](Job *finished) {
        Outcome outcome;
        outcome.name = name;
        outcome.onOwnThread = QThread::currentThread() == ownThread;
        outcome.error = finished->error();
        if (auto *read = qobject_cast<ReadPasswordJob *>(finished))
            outcome.data = read->binaryData();
        outcomes.add(outcome);
    });
    return job;
}

// Starts the job and lets its start reach the queue before returning.
void enqueue(Job *job)
{
    job->start();
    QCoreApplication::sendPostedEvents(job, QEvent::MetaCall);
}

Job *startJob(Kind kind, const QString &name, const QString &entry)
{
    Job *job = makeJob(kind, name, entry);
    enqueue(job);
    return job;
}

// Lives in a thread of its own, so that finished() reaches it through a queued connection.
class FinishedReceiver : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void receive(Pantrelle::Job *job)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        receivedJob = job;
        receivingThread = QThread::currentThread();
    }
public:
    bool hasReceived()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return receivedJob != nullptr;
    }
    std::mutex mutex;
    Job *receivedJob = nullptr;
    QThread *receivingThread = nullptr;
};

} // namespace

class TestJobThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { addKeyStoreModes(); }
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void jobsOnSeveralThreads_data();
    void jobsOnSeveralThreads();
    void eventLoopRunsDuringKeyStoreWork_data();
    void eventLoopRunsDuringKeyStoreWork();
    void jobDestroyedDuringKeyStoreWork();

private:
    void interleaved();
    void mainThreadWaitsForWorker();
    void workerEndsWhileItsJobWaits();
    void jobsDeletedWhileQueued();
    void finishedThroughQueuedConnection();

    // Holds the queue on the main thread until finished, so that the other threads' jobs wait.
    ScriptedJob *startBlocker();

    QStringList blockerLog;
    std::unique_ptr<QObject> blockerOwner;
};

void TestJobThreads::initTestCase()
{
    recordingFormat = QSettings::registerFormat(QStringLiteral("dat"), readSettings, writeSettings);
    QVERIFY(recordingFormat != QSettings::InvalidFormat);
    settingsDirectory = std::make_unique<QTemporaryDir>();
    QVERIFY(settingsDirectory->isValid());
    PantrelleHost::setKeyStoreLocation(QStringLiteral(":memory:"));
}

void TestJobThreads::init()
{
    applyKeyStoreMode();
    outcomes.clear();
    blockerLog.clear();
    blockerOwner = std::make_unique<QObject>();
}

void TestJobThreads::cleanup()
{
    blockerOwner.reset();
    QCOMPARE(settingsWritesElsewhere.load(), 0);
}

void TestJobThreads::cleanupTestCase()
{
    threadSettings.setLocalData(nullptr);
    settingsDirectory.reset();
}

ScriptedJob *TestJobThreads::startBlocker()
{
    auto *blocker = new ScriptedJob(QStringLiteral("H"), ScriptedJob::Never, &blockerLog, blockerOwner.get());
    enqueue(blocker);
    return blocker;
}

void TestJobThreads::jobsOnSeveralThreads_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("main and two workers interleaved") << "interleaved";
    QTest::newRow("worker whose main thread waits for it") << "waits";
    QTest::newRow("worker that ends while its job waits") << "ends";
    QTest::newRow("jobs deleted while queued on another thread") << "deleted";
    QTest::newRow("finished through a queued connection") << "queued";
}

void TestJobThreads::jobsOnSeveralThreads()
{
    QFETCH(QString, scenario);
    if (scenario == QLatin1String("interleaved"))
        interleaved();
    else if (scenario == QLatin1String("waits"))
        mainThreadWaitsForWorker();
    else if (scenario == QLatin1String("ends"))
        workerEndsWhileItsJobWaits();
    else if (scenario == QLatin1String("deleted"))
        jobsDeletedWhileQueued();
    else if (scenario == QLatin1String("queued"))
        finishedThroughQueuedConnection();
}

// Six jobs reach the queue from three threads in turn while it is held; they run in that order,
// each on its own thread, and read what was written on the same thread.
void TestJobThreads::interleaved()
{
    Conductor conductor;
    SteppedThread a(&conductor);
    SteppedThread b(&conductor);
    a.at(1, [] { startJob(Kind::Write, QStringLiteral("write a"), QStringLiteral("interleaved-a")); });
    b.at(2, [] { startJob(Kind::Write, QStringLiteral("write b"), QStringLiteral("interleaved-b")); });
    a.at(4, [] { startJob(Kind::Read, QStringLiteral("read a"), QStringLiteral("interleaved-a")); });
    b.at(5, [] { startJob(Kind::Delete, QStringLiteral("delete b"), QStringLiteral("interleaved-b")); });
    a.endAfter(8);
    b.endAfter(8);
    a.start();
    b.start();

    ScriptedJob *blocker = nullptr;
    QVERIFY(conductor.go(0, [&] { blocker = startBlocker(); }));
    QVERIFY(conductor.go(1));
    QVERIFY(conductor.go(2));
    QVERIFY(conductor.go(3, [] { startJob(Kind::Write, QStringLiteral("write main"), QStringLiteral("interleaved-m")); }));
    QVERIFY(conductor.go(4));
    QVERIFY(conductor.go(5));
    QVERIFY(conductor.go(6, [] { startJob(Kind::Read, QStringLiteral("read main"), QStringLiteral("interleaved-m")); }));
    QVERIFY(outcomes.all().isEmpty());
    QVERIFY(conductor.go(7, [&] { blocker->finish(); }));

    const QStringList order = {"write a", "write b", "write main", "read a", "delete b", "read main"};
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.names(), order, 60000);
    for (const Outcome &outcome : outcomes.all()) {
        QVERIFY2(outcome.onOwnThread, qPrintable(outcome.name));
        QCOMPARE(outcome.error, int(NoError));
    }
    QCOMPARE(outcomes.all().at(3).data, QByteArray("interleaved-a"));
    QCOMPARE(outcomes.all().at(5).data, QByteArray("interleaved-m"));
    QVERIFY(conductor.go(8));
    QVERIFY(a.waitForEnd(60000));
    QVERIFY(b.waitForEnd(60000));
}

// The main thread has used the queue, then blocks in wait() without its event loop while the
// worker's jobs run; nothing of the worker's may need the main thread.
void TestJobThreads::mainThreadWaitsForWorker()
{
    Job *read = makeJob(Kind::Read, QStringLiteral("read main"), QStringLiteral("waits-m"));
    enqueue(read);
    QTRY_COMPARE(outcomes.names(), QStringList({"read main"}));
    QCOMPARE(outcomes.all().at(0).error, int(EntryNotFound));

    Conductor conductor;
    SteppedThread worker(&conductor);
    // Only posted here: the jobs run from the worker's event loop once the main thread waits.
    worker.at(1, [] {
        makeJob(Kind::Write, QStringLiteral("write w"), QStringLiteral("waits-w"))->start();
        Job *remove = makeJob(Kind::Delete, QStringLiteral("delete w"), QStringLiteral("waits-w"));
        QObject::connect(remove, &Job::finished, [] { QThread::currentThread()->exit(); });
        remove->start();
    });
    worker.start();
    QVERIFY(conductor.go(1));
    QVERIFY2(worker.waitForEnd(60000), "the worker's jobs waited for the blocked main thread");

    QCOMPARE(outcomes.names(), QStringList({"read main", "write w", "delete w"}));
    for (const Outcome &outcome : outcomes.all())
        QVERIFY2(outcome.onOwnThread, qPrintable(outcome.name));
    QCOMPARE(outcomes.all().at(1).error, int(NoError));
    QCOMPARE(outcomes.all().at(2).error, int(NoError));
}

// A job whose thread has ended can never run; the jobs behind it must not wait for it.
void TestJobThreads::workerEndsWhileItsJobWaits()
{
    std::atomic<Job *> orphan{nullptr};
    Conductor conductor;
    SteppedThread worker(&conductor);
    worker.at(1, [&orphan] {
        Job *job = makeJob(Kind::Write, QStringLiteral("write w"), QStringLiteral("ends-w"));
        job->setAutoDelete(false);
        enqueue(job);
        orphan = job;
    });
    worker.endAfter(1);
    worker.start();

    ScriptedJob *blocker = nullptr;
    QVERIFY(conductor.go(0, [&] { blocker = startBlocker(); }));
    QVERIFY(conductor.go(1));
    QVERIFY(worker.waitForEnd(60000));
    QVERIFY(conductor.go(2, [] { startJob(Kind::Write, QStringLiteral("write main"), QStringLiteral("ends-m")); }));
    blocker->finish();

    QTRY_COMPARE_WITH_TIMEOUT(outcomes.names(), QStringList({"write main"}), 60000);
    QVERIFY(outcomes.all().at(0).onOwnThread);
    QCOMPARE(outcomes.all().at(0).error, int(NoError));
    // The thread has ended, so any thread may delete its objects; the queue no longer knows it.
    delete orphan.load();
    QCoreApplication::processEvents();
    QCOMPARE(outcomes.names(), QStringList({"write main"}));
}

// One job is deleted while it waits, another after the queue has handed it its turn but before
// its thread could start it; the jobs behind both run.
void TestJobThreads::jobsDeletedWhileQueued()
{
    // Declared before the threads, which use them until they end.
    std::atomic<bool> aBusy{false};
    std::atomic<bool> blockerFinished{false};
    Job *first = nullptr;
    Conductor conductor;
    SteppedThread a(&conductor);
    SteppedThread b(&conductor);
    a.at(1, [&first] {
        first = startJob(Kind::Write, QStringLiteral("write a1"), QStringLiteral("deleted-a1"));
        startJob(Kind::Write, QStringLiteral("write a2"), QStringLiteral("deleted-a2"));
    });
    b.at(2, [] {
        startJob(Kind::Write, QStringLiteral("write b1"), QStringLiteral("deleted-b1"));
        delete startJob(Kind::Write, QStringLiteral("write b2"), QStringLiteral("deleted-b2"));
    });
    // The turn passes to a1 while this thread is busy here, so a1's start is still posted.
    a.at(3, [&first, &aBusy, &blockerFinished] {
        aBusy = true;
        while (!blockerFinished)
            QThread::usleep(500);
        delete first;
    });
    a.endAfter(4);
    b.endAfter(4);
    a.start();
    b.start();

    ScriptedJob *blocker = nullptr;
    QVERIFY(conductor.go(0, [&] { blocker = startBlocker(); }));
    QVERIFY(conductor.go(1));
    QVERIFY(conductor.go(2));
    QVERIFY(conductor.go(3, [&] {
        while (!aBusy)
            QThread::usleep(500);
        blocker->finish();
        blockerFinished = true;
    }));

    QTRY_COMPARE_WITH_TIMEOUT(outcomes.names(), QStringList({"write a2", "write b1"}), 60000);
    for (const Outcome &outcome : outcomes.all()) {
        QVERIFY2(outcome.onOwnThread, qPrintable(outcome.name));
        QCOMPARE(outcome.error, int(NoError));
    }
    QVERIFY(conductor.go(4));
    QVERIFY(a.waitForEnd(60000));
    QVERIFY(b.waitForEnd(60000));
}

void TestJobThreads::finishedThroughQueuedConnection()
{
    FinishedReceiver *receiver = nullptr;
    std::mutex startedMutex;
    Job *started = nullptr;
    Conductor conductor;
    SteppedThread worker(&conductor);
    SteppedThread receiving(&conductor);
    receiving.at(0, [&receiver] { receiver = new FinishedReceiver; });
    worker.at(1, [&receiver, &started, &startedMutex] {
        Job *job = makeJob(Kind::Write, QStringLiteral("write w"), QStringLiteral("queued-w"));
        // By signature: a member-pointer connection's slot object would reach the receiving
        // thread through Qt's own locks, which ThreadSanitizer does not see.
        QObject::connect(job, SIGNAL(finished(Pantrelle::Job*)), receiver, SLOT(receive(Pantrelle::Job*)));
        {
            const std::lock_guard<std::mutex> lock(startedMutex);
            started = job;
        }
        enqueue(job);
    });
    receiving.at(2, [&receiver] { delete receiver; });
    worker.endAfter(2);
    receiving.endAfter(2);
    worker.start();
    receiving.start();

    QVERIFY(conductor.go(0));
    QVERIFY(conductor.go(1));
    QTRY_VERIFY_WITH_TIMEOUT(receiver->hasReceived(), 60000);
    {
        const std::lock_guard<std::mutex> lock(receiver->mutex);
        const std::lock_guard<std::mutex> startedLock(startedMutex);
        QCOMPARE(receiver->receivedJob, started);
        QCOMPARE(receiver->receivingThread, static_cast<QThread *>(&receiving));
    }
    QCOMPARE(outcomes.names(), QStringList({"write w"}));
    QVERIFY(outcomes.all().at(0).onOwnThread);
    QVERIFY(conductor.go(2));
    QVERIFY(worker.waitForEnd(60000));
    QVERIFY(receiving.waitForEnd(60000));
}

void TestJobThreads::eventLoopRunsDuringKeyStoreWork_data()
{
    QTest::addColumn<bool>("jobInBackground");
    QTest::newRow("mode of the process") << Job::defaultKeyStoreInBackground();
    QTest::newRow("job in the background") << true;
    QTest::newRow("job on its own thread") << false;
}

// A first write generates a key pair. On the job's thread it holds the event loop until the job
// has finished; in the background a call posted after the start runs while the key store works.
void TestJobThreads::eventLoopRunsDuringKeyStoreWork()
{
    QFETCH(bool, jobInBackground);

    Job *write = makeJob(Kind::Write, QStringLiteral("write"), QStringLiteral("loop-%1").arg(QTest::currentDataTag()));
    write->setKeyStoreInBackground(jobInBackground);
    QCOMPARE(write->keyStoreInBackground(), jobInBackground);
    bool finishedBeforeTick = false;
    bool ticked = false;
    write->start();
    QTimer::singleShot(0, this, [&] {
        ticked = true;
        finishedBeforeTick = !outcomes.all().isEmpty();
    });

    QTRY_COMPARE_WITH_TIMEOUT(outcomes.names(), QStringList({"write"}), 60000);
    QVERIFY(ticked);
    QCOMPARE(finishedBeforeTick, !jobInBackground);
    QVERIFY(outcomes.all().at(0).onOwnThread);
    QCOMPARE(outcomes.all().at(0).error, int(NoError));
}

// The job goes while its key store work runs; its result is dropped and the next job runs.
void TestJobThreads::jobDestroyedDuringKeyStoreWork()
{
    if (!Job::defaultKeyStoreInBackground())
        QSKIP("Only in the background does the key store work outlast the start.");
    Job *first = makeJob(Kind::Write, QStringLiteral("write 1"), QStringLiteral("destroyed-1"));
    Job *second = makeJob(Kind::Write, QStringLiteral("write 2"), QStringLiteral("destroyed-2"));
    enqueue(first);
    enqueue(second);
    delete first;

    QTRY_COMPARE_WITH_TIMEOUT(outcomes.names(), QStringList({"write 2"}), 60000);
    QCOMPARE(outcomes.all().at(0).error, int(NoError));
    // The dropped result of the first write would arrive by now.
    QTest::qWait(200);
    QCOMPARE(outcomes.names(), QStringList({"write 2"}));
}

QTEST_GUILESS_MAIN(TestJobThreads)

#include "tst_jobthreads.moc"
