// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <pantrelle/keychain.h>

#include <pantrellehost/hostplatform.h>

#include <jniapi.h>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <unistd.h>

namespace {

const QString service = QStringLiteral("org.pantrelle.soak");
const int keyCount = 16;
const int batchSize = 40;
// CI runs the short soak; ./build.sh soak sets PANTRELLE_SOAK_JOBS for the long one.
const int defaultJobCount = 3000;
// What the VM's heap and Qt's allocator may keep of a long run after a collection.
const qint64 residentGrowthAllowed = 48 * 1024 * 1024;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Measures after the VM has collected, so that only memory still held counts.
qint64 residentBytesAfterCollection()
{
    JniObject::callStaticMethod<void>("java/lang/System", "gc");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return residentBytes();
}

bool builtWithAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mixedJobsFinishOnceInOrder();

private:
    void runBatch(int firstSequence, int count);
    Pantrelle::Job *createJob(int sequence);
    void finished(Pantrelle::Job *job);

    QTemporaryDir directory;
    std::optional<QSettings> settings;
    QRandomGenerator random;
    QHash<QString, QByteArray> entries; // absent keys are missing
    QHash<Pantrelle::Job *, int> sequenceOf;
    QHash<int, QPointer<Pantrelle::Job>> waiting;
    QHash<int, QByteArray> writtenValue;
    QList<int> started;
    QList<int> finishedOrder;
    QList<int> deleted;
    int finishedTwice = 0;
    int failures = 0;
    QString firstFailure;
};

void TestSoak::initTestCase()
{
    QVERIFY(directory.isValid());
    PantrelleHost::setKeyStoreLocation(directory.filePath(QStringLiteral("keystore")));
    settings.emplace(directory.filePath(QStringLiteral("entries.ini")), QSettings::IniFormat);
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    random.seed(seed);
}

Pantrelle::Job *TestSoak::createJob(int sequence)
{
    const QString key = QStringLiteral("key%1").arg(random.bounded(keyCount));
    const int kind = int(random.bounded(10));
    Pantrelle::Job *job;
    if (kind < 5) {
        auto *write = new Pantrelle::WritePasswordJob(service);
        QByteArray value(int(random.bounded(300)), Qt::Uninitialized);
        for (char &byte : value)
            byte = char(random.bounded(256));
        write->setBinaryData(value);
        writtenValue.insert(sequence, value);
        job = write;
    } else if (kind < 9) {
        job = new Pantrelle::ReadPasswordJob(service);
    } else {
        job = new Pantrelle::DeletePasswordJob(service);
    }
    job->setKey(key);
    job->setSettings(&*settings);
    sequenceOf.insert(job, sequence);
    connect(job, &Pantrelle::Job::finished, this, &TestSoak::finished);
    return job;
}

void TestSoak::finished(Pantrelle::Job *job)
{
    const int sequence = sequenceOf.take(job);
    if (!waiting.remove(sequence))
        ++finishedTwice;
    finishedOrder.append(sequence);

    auto fail = [&](const QString &what) {
        if (failures++ == 0)
            firstFailure = QStringLiteral("job %1 on %2: %3").arg(sequence).arg(job->key(), what);
    };
    const QString key = job->key();
    if (auto *read = qobject_cast<Pantrelle::ReadPasswordJob *>(job)) {
        const bool present = entries.contains(key);
        if (present && (job->error() != Pantrelle::NoError || read->binaryData() != entries.value(key)))
            fail(QStringLiteral("read %1 instead of the last value").arg(job->errorString()));
        if (!present && job->error() != Pantrelle::EntryNotFound)
            fail(QStringLiteral("read %1 for a deleted entry").arg(job->errorString()));
    } else if (job->error() != Pantrelle::NoError) {
        fail(job->errorString());
    } else if (qobject_cast<Pantrelle::WritePasswordJob *>(job)) {
        entries.insert(key, writtenValue.take(sequence));
    } else {
        entries.remove(key);
    }

    // Deletes a job that has not run yet: one whose start is still posted, or, after a nested
    // event loop has delivered the starts, one that waits in the executor's queue.
    if (random.bounded(8) == 0)
        QCoreApplication::processEvents();
    if (random.bounded(3) != 0 || waiting.isEmpty())
        return;
    const QList<int> candidates = waiting.keys();
    const int victim = candidates.at(int(random.bounded(candidates.size())));
    delete waiting.take(victim).data();
    writtenValue.remove(victim);
    deleted.append(victim);
}

void TestSoak::runBatch(int firstSequence, int count)
{
    for (int sequence = firstSequence; sequence < firstSequence + count; ++sequence) {
        Pantrelle::Job *job = createJob(sequence);
        waiting.insert(sequence, job);
        started.append(sequence);
        job->start();
    }
    while (!waiting.isEmpty()) {
        // Without a time limit, which would make it return at once when nothing is pending, the
        // call sleeps until the next event instead of spinning beside the jobs' own thread.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (failures > 0)
            return;
    }
}

void TestSoak::mixedJobsFinishOnceInOrder()
{
    const int jobCount = qEnvironmentVariableIsSet("PANTRELLE_SOAK_JOBS")
        ? qEnvironmentVariableIntValue("PANTRELLE_SOAK_JOBS")
        : defaultJobCount;

    // A first batch brings every Java class and member the jobs use into the host's caches.
    runBatch(0, batchSize * 5);
    QCOMPARE(firstFailure, QString());
    // The collection's own call is cached too, so the references are counted after it.
    const qint64 residentAtStart = residentBytesAfterCollection();
    const int referencesAtStart = PantrelleHost::globalReferenceCount();

    for (int first = batchSize * 5; first < jobCount; first += batchSize) {
        runBatch(first, qMin(batchSize, jobCount - first));
        QVERIFY2(failures == 0, qPrintable(firstFailure));
    }

    QCOMPARE(finishedTwice, 0);
    QList<int> expectedOrder = started;
    for (int victim : qAsConst(deleted))
        expectedOrder.removeOne(victim);
    QCOMPARE(finishedOrder, expectedOrder);

    QCOMPARE(PantrelleHost::globalReferenceCount(), referencesAtStart);
    const qint64 residentAtEnd = residentBytesAfterCollection();
    qInfo("%d jobs, %d deleted while waiting, %d finished in order; resident %lld KB before, %lld KB after",
          jobCount, int(deleted.size()), int(finishedOrder.size()), residentAtStart / 1024, residentAtEnd / 1024);
    // AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing there.
    if (!builtWithAddressSanitizer())
        QVERIFY2(residentAtEnd - residentAtStart < residentGrowthAllowed, "resident memory keeps growing");
}

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
