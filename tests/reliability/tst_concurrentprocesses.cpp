// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "entrystate.h"
#include "helperprocess.h"

#include <javacalls.h>
#include <jobrunner.h>

#include <pantrellehost/hostplatform.h>

#include <QHash>
#include <QVector>
#include <QProcess>
#include <QSettings>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString service = QStringLiteral("org.pantrelle.reliability");
const int helperTimeoutMs = 15 * 60 * 1000;

// Where the helpers' jobs keep their settings: a file each helper opens, or the service's own
// settings, which the jobs open themselves.
enum class HelperSettings { GivenFile, ServiceOwn };

// A failed job of a helper's line, as ": write KEY failed with CODE: MESSAGE"; empty for any
// other line. Only the key, the error code and the message: a value may be a secret.
QString describeFailedJob(const QStringList &fields)
{
    const QString &kind = fields.value(0);
    QString job;
    if (kind == QLatin1String("error") && fields.size() == 5)
        job = fields.at(1) + QLatin1Char(' ') + QString::fromUtf8(fromHex(fields.at(2)));
    else if (kind == QLatin1String("readerror") && fields.size() == 4)
        job = QStringLiteral("read ") + QString::fromUtf8(fromHex(fields.at(1)));
    else if (kind == QLatin1String("listerror") && fields.size() == 3)
        job = QStringLiteral("list");
    else
        return QString();
    return QStringLiteral(": %1 failed with %2: %3")
        .arg(job, fields.at(fields.size() - 2), QString::fromUtf8(fromHex(fields.last())));
}

// Helpers that share one settings file and one key store.
class HelperGroup
{
public:
    explicit HelperGroup(const QTemporaryDir &directory, HelperSettings settings = HelperSettings::GivenFile)
        : configHome(settings == HelperSettings::ServiceOwn ? directory.filePath(QStringLiteral("config")) : QString())
        , settingsFile(configHome.isEmpty() ? directory.filePath(QStringLiteral("entries.ini"))
                                            : configHome + QLatin1Char('/') + service + QLatin1String(".conf"))
        , keyStore(directory.filePath(QStringLiteral("keystore")))
    {
        PantrelleHost::setKeyStoreLocation(keyStore);
    }

    void start(const QStringList &arguments)
    {
        auto helper = std::make_unique<QProcess>();
        QProcessEnvironment environment = helperEnvironment(keyStore);
        if (!configHome.isEmpty())
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        helper->setProcessEnvironment(environment);
        // The helpers' own diagnostics go where the test's go.
        helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString settingsArgument = configHome.isEmpty() ? settingsFile : QStringLiteral("-");
        helper->start(QStringLiteral(ENTRYWORKER), QStringList{settingsArgument} + arguments);
        helpers.push_back(std::move(helper));
    }

    // Waits for every helper to end and returns the lines of each. failure tells how each helper
    // that did not end well ended, with the jobs that it reported as failed: their codes and
    // messages, which never carry a secret. It is empty when all ended well.
    QList<QList<QStringList>> finish(QString *failure)
    {
        QList<QList<QStringList>> lines;
        QStringList failures;
        for (size_t index = 0; index < helpers.size(); ++index) {
            QProcess *process = helpers[index].get();
            const bool ended = process->waitForFinished(helperTimeoutMs);
            QByteArray output = process->readAllStandardOutput();
            lines.append(takeLines(&output));
            if (ended && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
                continue;
            QString ending = !ended ? QStringLiteral("did not end within %1 s").arg(helperTimeoutMs / 1000)
                : process->exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                               : QStringLiteral("exited with %1").arg(process->exitCode());
            for (const QStringList &fields : lines.last())
                ending += describeFailedJob(fields);
            failures << QStringLiteral("helper %1 (%2) %3")
                            .arg(index)
                            .arg(process->arguments().mid(1).join(QLatin1Char(' ')), ending);
        }
        *failure = failures.join(QLatin1String("; "));
        return lines;
    }

    QProcess *helper(int index) const { return helpers.at(size_t(index)).get(); }
    int size() const { return int(helpers.size()); }

    // Collects a helper's lines until it writes the expected one; false when it falls silent.
    bool awaitLine(int index, const QByteArray &expected, QList<QStringList> *lines) const
    {
        QProcess *process = helper(index);
        for (;;) {
            while (process->canReadLine()) {
                QByteArray line = process->readLine();
                if (line == expected + '\n')
                    return true;
                lines->append(takeLines(&line));
            }
            if (!process->waitForReadyRead(120000))
                return false;
        }
    }

    // Sends a helper one line and returns the fields of the line it answers with, past the start
    // line of a job; empty when it falls silent.
    QStringList ask(int index, const QByteArray &command) const
    {
        QProcess *process = helper(index);
        process->write(command + '\n');
        process->waitForBytesWritten(10000);
        for (;;) {
            while (process->canReadLine()) {
                QByteArray line = process->readLine();
                const QStringList fields = takeLines(&line).value(0);
                if (fields.value(0) != QLatin1String("start"))
                    return fields;
            }
            if (!process->waitForReadyRead(120000))
                return {};
        }
    }

    // Starts workers that at each round write (each write read back) and delete shared entries
    // at random, one seed each from firstSeed on.
    void startRoundWorkers(int count, int firstSeed, int entries, int operations, int valueSize)
    {
        for (int worker = 0; worker < count; ++worker) {
            start({QStringLiteral("rounds"), QStringLiteral("p%1").arg(worker), QString::number(firstSeed + worker),
                   QString::number(entries), QString::number(operations), QString::number(valueSize)});
        }
    }

    // Ends the rounds: every helper leaves at the end of its input. Empty when all ended well,
    // else what finish() tells.
    QString endRounds()
    {
        for (const auto &helper : helpers)
            helper->closeWriteChannel();
        QString failure;
        finish(&failure);
        return failure;
    }

    // Runs one round of every helper: waits until each is ready, starts all at once and returns the
    // lines of each once all have ended the round.
    bool runRound(QVector<QList<QStringList>> *linesOf)
    {
        linesOf->fill({}, size());
        for (int index = 0; index < size(); ++index) {
            if (!awaitLine(index, "ready", &(*linesOf)[index]))
                return false;
        }
        sayGo();
        for (int index = 0; index < size(); ++index) {
            if (!awaitLine(index, "round", &(*linesOf)[index]))
                return false;
        }
        return true;
    }

    // QProcess sends what is written only from the event loop or a wait on that one process, so
    // each "go" is flushed at once: otherwise each helper would start only when the test waits on it.
    void sayGo()
    {
        for (const auto &helper : helpers)
            helper->write("go\n");
        for (const auto &helper : helpers)
            helper->waitForBytesWritten(10000);
    }

    // Empty for a given file; otherwise where the service's own settings file lies.
    const QString configHome;
    // The file the helpers' jobs change, whichever way they open it.
    const QString settingsFile;
    const QString keyStore;

private:
    std::vector<std::unique_ptr<QProcess>> helpers;
};

QList<QStringList> linesOfKind(const QList<QStringList> &lines, const char *kind)
{
    QList<QStringList> matching;
    for (const QStringList &fields : lines) {
        if (fields.first() == QLatin1String(kind))
            matching.append(fields);
    }
    return matching;
}

// An acknowledged job and what it left of one entry, between the times its process reported
// before it started and after it finished.
struct AcknowledgedJob
{
    qint64 start = 0;
    qint64 done = 0;
    EntryState outcome;
};

QStringList keysOfHex(const QString &hex)
{
    const QByteArray joined = fromHex(hex);
    return joined.isEmpty() ? QStringList() : QString::fromUtf8(joined).split(QLatin1Char('\n'));
}

// What the helpers reported in one round: the acknowledged jobs on each entry and the clears, and
// as faults every failed job, read or listing and every listing of a half-written entry.
struct Round
{
    QHash<QString, QList<AcknowledgedJob>> jobsOnEntry;
    QList<AcknowledgedJob> clears;
    QStringList faults;
};

Round readRound(const QVector<QList<QStringList>> &linesOf, int valueSize)
{
    Round round;
    for (const QList<QStringList> &lines : linesOf) {
        qint64 started = 0;
        for (const QStringList &fields : lines) {
            const QString &kind = fields.first();
            if (kind == QLatin1String("error")) {
                round.faults << fields.at(1) + QLatin1String(": ") + QString::fromUtf8(fromHex(fields.at(4)));
            } else if (kind == QLatin1String("readerror") || kind == QLatin1String("listerror")) {
                round.faults << kind + QLatin1String(": ") + QString::fromUtf8(fromHex(fields.last()));
            } else if (kind == QLatin1String("listed")
                       && (fields.at(2) != QLatin1String("-") || fields.at(3) != QLatin1String("-"))) {
                round.faults << QStringLiteral("listed as half written: %1 %2")
                                    .arg(keysOfHex(fields.at(2)).join(QLatin1Char(',')),
                                         keysOfHex(fields.at(3)).join(QLatin1Char(',')));
            } else if (kind == QLatin1String("start")) {
                started = fields.at(4).toLongLong();
            } else if (kind == QLatin1String("done")) {
                const QString operation = fields.at(1);
                const AcknowledgedJob job{started, fields.at(4).toLongLong(),
                                          operation == QLatin1String("write")
                                              ? EntryState::holding(paddedValue(fromHex(fields.at(3)), valueSize))
                                              : EntryState::absent()};
                if (operation == QLatin1String("clear"))
                    round.clears.append(job);
                else
                    round.jobsOnEntry[QString::fromUtf8(fromHex(fields.at(2)))].append(job);
            }
        }
    }
    return round;
}

// Reads each entry, which must be what one of the round's acknowledged jobs on it (a clear
// included) left that no other of them began after: the one that some serial order of them all
// puts last. An entry that no job touched must be as it was. Adds to round's faults; states holds
// each entry as the last round left it.
void checkEntries(Round *round, QSettings *settings, int entries, QHash<QString, EntryState> *states)
{
    for (int index = 0; index < entries; ++index) {
        const QString key = QStringLiteral("shared%1").arg(index);
        const QList<AcknowledgedJob> jobs = round->jobsOnEntry.value(key) + round->clears;
        QList<EntryState> allowed;
        for (const AcknowledgedJob &job : jobs) {
            const bool followed = std::any_of(jobs.cbegin(), jobs.cend(), [&job](const AcknowledgedJob &other) {
                return other.start > job.done;
            });
            if (!followed)
                allowed.append(job.outcome);
        }
        if (jobs.isEmpty())
            allowed.append(states->value(key));
        const EntryState found = EntryState::of(readEntry(settings, service, key));
        if (!allowed.contains(found))
            round->faults << key + QLatin1String(" ends as ") + found.toString().left(80);
        states->insert(key, found);
    }
}

// What a list job in this process finds of the service's entries in settings.
struct Listing
{
    JobResult result;
    QStringList keys;
    QStringList halfWritten;
};

Listing listEntries(QSettings *settings)
{
    Pantrelle::ListPasswordsJob job(service);
    job.setAutoDelete(false);
    job.setSettings(settings);
    const JobResult result = runJob(&job);
    return {result, job.keys(), job.keyPairsWithoutData() + job.dataWithoutKeyPair()};
}

// How another process rewrites the entry that a reader reads.
enum class Rewrite {
    // As fast as it can, in text and binary data by turns.
    AlternatingModes,
    // One version after each read, each saved as if in the millisecond of the one before.
    SameMillisecond
};

QString describeRead(const QStringList &readLine)
{
    return readLine.at(2) + QLatin1Char(' ') + QString::fromLatin1(fromHex(readLine.at(3)).left(12));
}

} // namespace

Q_DECLARE_METATYPE(HelperSettings)
Q_DECLARE_METATYPE(Rewrite)

class TestConcurrentProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void distinctKeysOfOneService_data();
    void distinctKeysOfOneService();
    void oneEntryFromTwoProcesses();
    void writesAndDeletesOfSharedEntries_data();
    void writesAndDeletesOfSharedEntries();
    void readsOfAnEntryRewrittenElsewhere_data();
    void readsOfAnEntryRewrittenElsewhere();
};

void TestConcurrentProcesses::distinctKeysOfOneService_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("keysPerProcess");
    QTest::addColumn<int>("rounds");
    QTest::newRow("two processes") << 2 << 60 << 5;
    QTest::newRow("four processes") << 4 << 60 << 5;
}

void TestConcurrentProcesses::distinctKeysOfOneService()
{
    QFETCH(int, processes);
    QFETCH(int, keysPerProcess);
    QFETCH(int, rounds);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    HelperGroup group(directory);

    for (int process = 0; process < processes; ++process) {
        group.start({QStringLiteral("write"), QStringLiteral("p%1-").arg(process), QString::number(keysPerProcess),
                     QString::number(rounds)});
    }
    QString failure;
    const QList<QList<QStringList>> lines = group.finish(&failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    for (const QList<QStringList> &ofOne : lines)
        QCOMPARE(linesOfKind(ofOne, "done").size(), keysPerProcess * rounds);

    // Every process's last round must be there, whatever the others wrote in between.
    QSettings settings(group.settingsFile, QSettings::IniFormat);
    for (int process = 0; process < processes; ++process) {
        for (int index = 0; index < keysPerProcess; ++index) {
            const QString key = QStringLiteral("p%1-%2").arg(process).arg(index);
            const JobResult read = readEntry(&settings, service, key);
            QCOMPARE(read.finishedCount, 1);
            QCOMPARE(read.errorString, QString());
            QCOMPARE(read.data, QStringLiteral("%1 round %2").arg(key).arg(rounds - 1).toUtf8());
        }
    }
    int keyPairs = 0;
    QString reason;
    QVERIFY2(JavaCalls::keyStoreLoadsWholly(&reason, &keyPairs), qPrintable(reason));
    QCOMPARE(keyPairs, processes * keysPerProcess);
    qInfo("%d processes, %d writes each, nothing lost", processes, keysPerProcess * rounds);
}

void TestConcurrentProcesses::oneEntryFromTwoProcesses()
{
    const int entries = 8;
    const int rounds = 12;
    const QStringList tags{QStringLiteral("first"), QStringLiteral("second")};
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    HelperGroup group(directory);

    for (const QString &tag : tags)
        group.start({QStringLiteral("race"), tag, QString::number(entries), QString::number(rounds)});
    // Both start writing together, so that both find each entry's alias missing and generate a
    // key pair for it at the same time.
    for (int index = 0; index < tags.size(); ++index) {
        QProcess *helper = group.helper(index);
        while (!helper->canReadLine())
            QVERIFY2(helper->waitForReadyRead(120000), "a helper never got ready");
        QCOMPARE(helper->readLine(), QByteArray("ready\n"));
    }
    group.sayGo();

    QString failure;
    const QList<QList<QStringList>> lines = group.finish(&failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QSet<QByteArray> written;
    for (const QString &tag : tags) {
        for (int round = 0; round < rounds; ++round)
            written.insert(QStringLiteral("%1 %2").arg(tag).arg(round).toUtf8());
    }
    for (const QList<QStringList> &ofOne : lines) {
        // A key pair replaced under a payload would make a read fail to decrypt.
        const QList<QStringList> failedReads = linesOfKind(ofOne, "readerror");
        QVERIFY2(failedReads.isEmpty(), qPrintable(QString::fromUtf8(fromHex(failedReads.value(0).value(3)))));
        const QList<QStringList> reads = linesOfKind(ofOne, "read");
        QCOMPARE(reads.size(), entries * rounds);
        for (const QStringList &read : reads)
            QVERIFY2(written.contains(fromHex(read.at(2))), read.at(2).toLatin1().constData());
    }

    QSettings settings(group.settingsFile, QSettings::IniFormat);
    const QSet<QByteArray> lastValues{QByteArray("first ") + QByteArray::number(rounds - 1),
                                      QByteArray("second ") + QByteArray::number(rounds - 1)};
    for (int index = 0; index < entries; ++index) {
        const JobResult read = readEntry(&settings, service, QStringLiteral("shared%1").arg(index));
        QCOMPARE(read.errorString, QString());
        QVERIFY2(lastValues.contains(read.data), read.data.constData());
    }
    int keyPairs = 0;
    QString reason;
    QVERIFY2(JavaCalls::keyStoreLoadsWholly(&reason, &keyPairs), qPrintable(reason));
    QCOMPARE(keyPairs, entries);
}

void TestConcurrentProcesses::writesAndDeletesOfSharedEntries_data()
{
    QTest::addColumn<HelperSettings>("settingsKind");
    QTest::addColumn<int>("writers");
    QTest::addColumn<bool>("listsAndClears");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("operations");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("valueSize");
    QTest::newRow("three processes, one entry") << HelperSettings::GivenFile << 3 << false << 1 << 2 << 40 << 64 * 1024;
    QTest::newRow("lists and clears, given settings file")
        << HelperSettings::GivenFile << 2 << true << 3 << 4 << 15 << 16 * 1024;
    QTest::newRow("lists and clears, service's own settings")
        << HelperSettings::ServiceOwn << 2 << true << 3 << 4 << 30 << 16 * 1024;
}

// Processes write (first writes and rewrites) and delete the same entries at once, round after
// round, and in some rows another lists and clears the whole service meanwhile. After each round
// every entry must be what some serial order of the acknowledged jobs, clears included, leaves:
// the last value one of the processes wrote, or nothing, never a payload without a key pair or
// under another one; a clear that began after a write was acknowledged leaves that write's value
// only if a later job put it back. No job may fail, reads in between see only such states, no
// listing may report an entry as half written, and a listing afterwards finds exactly the entries
// that read as values.
void TestConcurrentProcesses::writesAndDeletesOfSharedEntries()
{
    QFETCH(HelperSettings, settingsKind);
    QFETCH(int, writers);
    QFETCH(bool, listsAndClears);
    QFETCH(int, entries);
    QFETCH(int, operations);
    QFETCH(int, rounds);
    QFETCH(int, valueSize);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    HelperGroup group(directory, settingsKind);
    group.startRoundWorkers(writers, 1000, entries, operations, valueSize);
    if (listsAndClears)
        group.start({QStringLiteral("clears"), QStringLiteral("3000"), QString::number(operations)});

    QHash<QString, EntryState> states;
    int failedRounds = 0;
    for (int round = 0; round < rounds; ++round) {
        QVector<QList<QStringList>> linesOf;
        QVERIFY2(group.runRound(&linesOf), "a helper fell silent");
        Round ended = readRound(linesOf, valueSize);
        QSettings settings(group.settingsFile, QSettings::IniFormat);
        checkEntries(&ended, &settings, entries, &states);

        QStringList holdingValues;
        for (auto state = states.cbegin(); state != states.cend(); ++state) {
            if (state.value().kind == EntryState::Value)
                holdingValues.append(state.key());
        }
        holdingValues.sort();
        const Listing listing = listEntries(&settings);
        if (listing.result.error != Pantrelle::NoError)
            ended.faults << QStringLiteral("listing afterwards: ") + listing.result.errorString;
        if (!listing.halfWritten.isEmpty())
            ended.faults << QStringLiteral("half written afterwards: ") + listing.halfWritten.join(QLatin1Char(','));
        if (listing.keys != holdingValues)
            ended.faults << QStringLiteral("listed afterwards: ") + listing.keys.join(QLatin1Char(','));
        if (!ended.faults.isEmpty()) {
            ++failedRounds;
            qWarning("round %d: %s", round, qPrintable(ended.faults.join(QLatin1String("; "))));
        }
    }
    const QString failure = group.endRounds();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    qInfo("%d of %d rounds went wrong", failedRounds, rounds);
    QCOMPARE(failedRounds, 0);
}

void TestConcurrentProcesses::readsOfAnEntryRewrittenElsewhere_data()
{
    QTest::addColumn<Rewrite>("rewrite");
    QTest::addColumn<HelperSettings>("settingsKind");
    QTest::addColumn<bool>("keyStoreInBackground");
    QTest::addColumn<int>("versions");
    QTest::newRow("modes alternate, service's own settings")
        << Rewrite::AlternatingModes << HelperSettings::ServiceOwn << false << 150;
    QTest::newRow("modes alternate, key store in the background")
        << Rewrite::AlternatingModes << HelperSettings::ServiceOwn << true << 150;
    QTest::newRow("same millisecond, given settings file")
        << Rewrite::SameMillisecond << HelperSettings::GivenFile << false << 12;
    QTest::newRow("same millisecond, service's own settings")
        << Rewrite::SameMillisecond << HelperSettings::ServiceOwn << false << 12;
    QTest::newRow("same millisecond, key store in the background")
        << Rewrite::SameMillisecond << HelperSettings::ServiceOwn << true << 12;
}

// One process rewrites an entry, with one ciphertext size for every version, while another reads
// it. Each read must give the data of one version with that version's mode, and a read that
// follows an acknowledged rewrite must give that version, even when the rewrite left the settings
// file its size and its time in milliseconds.
void TestConcurrentProcesses::readsOfAnEntryRewrittenElsewhere()
{
    QFETCH(Rewrite, rewrite);
    QFETCH(HelperSettings, settingsKind);
    QFETCH(bool, keyStoreInBackground);
    QFETCH(int, versions);
    const QString key = QStringLiteral("rewritten");
    const QStringList readerOptions = keyStoreInBackground ? QStringList{QStringLiteral("background")} : QStringList();
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    HelperGroup group(directory, settingsKind);

    QStringList faults;
    int reads = 0;
    if (rewrite == Rewrite::AlternatingModes) {
        group.start({QStringLiteral("alternate"), key, QString::number(versions)});
        group.start(QStringList{QStringLiteral("readmodes"), key, QString::number(versions - 1),
                                QString::number(20 * versions)}
                    + readerOptions);
        QList<QStringList> beforeGo;
        for (int index = 0; index < group.size(); ++index)
            QVERIFY2(group.awaitLine(index, "ready", &beforeGo), "a helper never got ready");
        group.sayGo();
        QString failure;
        const QList<QList<QStringList>> lines = group.finish(&failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QList<QStringList> failedReads = linesOfKind(lines.at(1), "readerror");
        QVERIFY2(failedReads.isEmpty(), qPrintable(QString::fromUtf8(fromHex(failedReads.value(0).value(3)))));
        for (const QStringList &read : linesOfKind(lines.at(1), "readmode")) {
            ++reads;
            if (!namesMode(fromHex(read.at(3)), read.at(2) == QLatin1String("binary")))
                faults << describeRead(read);
        }
    } else {
        group.start({QStringLiteral("steps"), key, QStringLiteral("samemillisecond")});
        group.start(QStringList{QStringLiteral("steps"), key, QStringLiteral("clock")} + readerOptions);
        for (int version = 0; version < versions; ++version) {
            const QStringList written = group.ask(0, "write " + QByteArray::number(version));
            QCOMPARE(written.value(0), QStringLiteral("done"));
            const QStringList read = group.ask(1, "read");
            QCOMPARE(read.value(0), QStringLiteral("readmode"));
            ++reads;
            if (fromHex(read.at(3)) != versionValue(version)
                || (read.at(2) == QLatin1String("binary")) != isBinaryVersion(version))
                faults << QStringLiteral("after version %1: %2").arg(version).arg(describeRead(read));
        }
        const QString failure = group.endRounds();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    qInfo("%lld of %d reads went wrong", qlonglong(faults.size()), reads);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(QLatin1String("; "))));
}

QTEST_GUILESS_MAIN(TestConcurrentProcesses)
#include "tst_concurrentprocesses.moc"
