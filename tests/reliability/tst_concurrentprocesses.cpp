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

#include <memory>
#include <vector>

namespace {

const QString service = QStringLiteral("org.pantrelle.reliability");
const int helperTimeoutMs = 15 * 60 * 1000;

// Helpers that share one settings file and one key store.
class HelperGroup
{
public:
    explicit HelperGroup(const QTemporaryDir &directory)
        : settingsFile(directory.filePath(QStringLiteral("entries.ini")))
        , keyStore(directory.filePath(QStringLiteral("keystore")))
    {
        PantrelleHost::setKeyStoreLocation(keyStore);
    }

    void start(const QStringList &arguments)
    {
        auto helper = std::make_unique<QProcess>();
        helper->setProcessEnvironment(helperEnvironment(keyStore));
        // The helpers' own diagnostics go where the test's go.
        helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper->start(QStringLiteral(ENTRYWORKER), QStringList{settingsFile} + arguments);
        helpers.push_back(std::move(helper));
    }

    // Waits for every helper to end and returns the lines of each.
    QList<QList<QStringList>> finish(bool *allSucceeded)
    {
        QList<QList<QStringList>> lines;
        *allSucceeded = true;
        for (const auto &helper : helpers) {
            const bool ended = helper->waitForFinished(helperTimeoutMs);
            *allSucceeded = *allSucceeded && ended && helper->exitStatus() == QProcess::NormalExit
                && helper->exitCode() == 0;
            QByteArray output = helper->readAllStandardOutput();
            lines.append(takeLines(&output));
        }
        return lines;
    }

    QProcess *helper(int index) const { return helpers.at(size_t(index)).get(); }

    // QProcess sends what is written only from the event loop or a wait on that one process, so
    // each "go" is flushed at once: otherwise each helper would start only when the test waits on it.
    void sayGo()
    {
        for (const auto &helper : helpers)
            helper->write("go\n");
        for (const auto &helper : helpers)
            helper->waitForBytesWritten(10000);
    }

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

} // namespace

class TestConcurrentProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void distinctKeysOfOneService_data();
    void distinctKeysOfOneService();
    void oneEntryFromTwoProcesses();
    void writesAndDeletesOfSharedEntries_data();
    void writesAndDeletesOfSharedEntries();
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
    bool allSucceeded = false;
    const QList<QList<QStringList>> lines = group.finish(&allSucceeded);
    QVERIFY(allSucceeded);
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

    bool allSucceeded = false;
    const QList<QList<QStringList>> lines = group.finish(&allSucceeded);
    QVERIFY(allSucceeded);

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
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("operations");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("valueSize");
    QTest::newRow("three processes, one entry") << 3 << 1 << 2 << 40 << 64 * 1024;
}

// Processes write (first writes and rewrites) and delete the same entries at once, round after
// round. After each round every entry must be what the last acknowledged operation on it left in
// some serial order of them all: the last value one of the processes wrote, or nothing, never a
// payload without a key pair or under another one. Reads in between see only such states too.
void TestConcurrentProcesses::writesAndDeletesOfSharedEntries()
{
    QFETCH(int, processes);
    QFETCH(int, entries);
    QFETCH(int, operations);
    QFETCH(int, rounds);
    QFETCH(int, valueSize);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    HelperGroup group(directory);
    for (int process = 0; process < processes; ++process) {
        group.start({QStringLiteral("rounds"), QStringLiteral("p%1").arg(process), QString::number(1000 + process),
                     QString::number(entries), QString::number(operations), QString::number(valueSize)});
    }
    // Collects a helper's lines until it writes the expected one.
    const auto awaitLine = [&group](int process, const QByteArray &expected, QList<QStringList> *lines) {
        QProcess *helper = group.helper(process);
        for (;;) {
            while (helper->canReadLine()) {
                QByteArray line = helper->readLine();
                if (line == expected + '\n')
                    return true;
                lines->append(takeLines(&line));
            }
            if (!helper->waitForReadyRead(120000))
                return false;
        }
    };

    QHash<QString, EntryState> states;
    int failedRounds = 0;
    for (int round = 0; round < rounds; ++round) {
        QVector<QList<QStringList>> linesOf(processes);
        for (int process = 0; process < processes; ++process)
            QVERIFY2(awaitLine(process, "ready", &linesOf[process]), "a helper never got ready");
        group.sayGo();
        for (int process = 0; process < processes; ++process)
            QVERIFY2(awaitLine(process, "round", &linesOf[process]), "a helper never finished its round");

        // What each process's last acknowledged operation on each entry left; any failed job or
        // read in between fails the round.
        QStringList faults;
        QHash<QString, QList<EntryState>> candidates;
        for (const QList<QStringList> &lines : linesOf) {
            QHash<QString, EntryState> lastOfProcess;
            for (const QStringList &fields : lines) {
                if (fields.first() == QLatin1String("error"))
                    faults << fields.at(1) + QLatin1String(": ") + QString::fromUtf8(fromHex(fields.at(4)));
                if (fields.first() == QLatin1String("readerror"))
                    faults << QStringLiteral("read: ") + QString::fromUtf8(fromHex(fields.at(3)));
                if (fields.first() != QLatin1String("done"))
                    continue;
                const QString key = QString::fromUtf8(fromHex(fields.at(2)));
                lastOfProcess[key] = fields.at(1) == QLatin1String("write")
                    ? EntryState::holding(paddedValue(fromHex(fields.at(3)), valueSize))
                    : EntryState::absent();
            }
            for (auto last = lastOfProcess.cbegin(); last != lastOfProcess.cend(); ++last)
                candidates[last.key()].append(last.value());
        }
        QSettings settings(group.settingsFile, QSettings::IniFormat);
        for (int index = 0; index < entries; ++index) {
            const QString key = QStringLiteral("shared%1").arg(index);
            const EntryState found = EntryState::of(readEntry(&settings, service, key));
            const QList<EntryState> allowed = candidates.value(key, {states.value(key)});
            if (!allowed.contains(found))
                faults << key + QLatin1String(" ends as ") + found.toString().left(80);
            states[key] = found;
        }
        if (!faults.isEmpty()) {
            ++failedRounds;
            qWarning("round %d: %s", round, qPrintable(faults.join(QLatin1String("; "))));
        }
    }
    for (int process = 0; process < processes; ++process)
        group.helper(process)->closeWriteChannel();
    bool allSucceeded = false;
    group.finish(&allSucceeded);
    QVERIFY(allSucceeded);
    qInfo("%d of %d rounds went wrong", failedRounds, rounds);
    QCOMPARE(failedRounds, 0);
}

QTEST_GUILESS_MAIN(TestConcurrentProcesses)
#include "tst_concurrentprocesses.moc"
