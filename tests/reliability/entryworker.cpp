// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Helper program of the kill and concurrency tests: runs jobs on one settings file (SETTINGS "-":
// the service's own settings) and the key store named by PANTRELLE_HOST_KEYSTORE, and reports on
// standard output, one line per event:
//   start <op> <key> <value> <time>  before a job starts (op: write, delete or clear; a clear's key
//                                    and value are empty); time in nanoseconds of the system's
//                                    monotonic clock, which all processes share
//   done <op> <key> <value> <time>   after it finished with NoError
//   error <op> <key> <code> <message>
//   read <key> <value>  /  readerror <key> <code> <message>
//   readmode <key> <text|binary> <value>
//                                    a read's data and the mode it came with (alternate, steps)
//   listed <keys> <keyPairsWithoutData> <dataWithoutKeyPair>  /  listerror <code> <message>
//                                    each list's keys joined by newlines
//   ready                            before waiting for "go" on standard input (race, rounds, clears)
//   round                            after each round (rounds, clears)
// Keys, values and messages are hex ("-" for empty), so each line splits on spaces. A last argument
// "background" runs every job's key store work in the background.
//
//   entryworker SETTINGS churn SEED KEYS           writes and deletes entries until killed
//   entryworker SETTINGS write PREFIX KEYS ROUNDS  rewrites keys PREFIX0.. ROUNDS times, then exits
//   entryworker SETTINGS race TAG ENTRIES ROUNDS   after "go": writes and reads back shared entries
//   entryworker SETTINGS rounds TAG SEED ENTRIES OPERATIONS SIZE
//                                                  at each "go": OPERATIONS writes (each read back) and
//                                                  deletes of shared entries, picked at random; ends at
//                                                  EOF. Values are paddedValue(label, SIZE); the lines
//                                                  carry the labels only.
//   entryworker SETTINGS clears SEED OPERATIONS    at each "go": OPERATIONS lists and clears of the
//                                                  service, picked at random; ends at EOF.
//   entryworker SETTINGS alternate KEY VERSIONS    writes version 0 of KEY (see versionValue()), and after
//                                                  "go" versions 1 to VERSIONS - 1, then exits
//   entryworker SETTINGS readmodes KEY LAST READS  after "go": reads KEY until it reads version LAST or
//                                                  has read READS times, then exits
//   entryworker SETTINGS steps KEY TIMES           one job on KEY per input line, "write VERSION" or
//                                                  "read", answered by a done/error or readmode/readerror
//                                                  line; ends at EOF. TIMES: "clock", or "samemillisecond"
//                                                  for saves that keep the file's time, as
//                                                  rewriteInSameMillisecond() describes
#include "helperprocess.h"
#include "samemillisecond.h"

#include <jobrunner.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSettings>

#include <chrono>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const QString service = QStringLiteral("org.pantrelle.reliability");

// One write() per line: a kill then never leaves half a line behind a whole one.
void report(const QStringList &fields)
{
    const QByteArray line = fields.join(QLatin1Char(' ')).toUtf8() + '\n';
    if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
        std::abort();
}

QString hexOf(const QString &text)
{
    return toHex(text.toUtf8());
}

// A start or done line, stamped with the time, so that the test can tell which jobs of different
// processes followed one another.
void reportStep(const char *step, const char *operation, const QString &key, const QByteArray &value)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    report({QLatin1String(step), QLatin1String(operation), hexOf(key), toHex(value),
            QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())});
}

bool reportedWrite(QSettings *settings, const QString &key, const QByteArray &value, bool binary)
{
    reportStep("start", "write", key, value);
    const JobResult result = binary ? writeEntry(settings, service, key, value)
                                    : writeTextEntry(settings, service, key, QString::fromUtf8(value));
    if (result.finishedCount != 1 || result.error != Pantrelle::NoError) {
        report({QStringLiteral("error"), QStringLiteral("write"), hexOf(key), QString::number(result.error),
                hexOf(result.errorString)});
        return false;
    }
    reportStep("done", "write", key, value);
    return true;
}

bool reportedDelete(QSettings *settings, const QString &key)
{
    reportStep("start", "delete", key, {});
    const JobResult result = deleteEntry(settings, service, key);
    if (result.finishedCount != 1 || result.error != Pantrelle::NoError) {
        report({QStringLiteral("error"), QStringLiteral("delete"), hexOf(key), QString::number(result.error),
                hexOf(result.errorString)});
        return false;
    }
    reportStep("done", "delete", key, {});
    return true;
}

// Values of every size class: empty, one RSA block, and envelopes beyond it.
QByteArray randomValue(QRandomGenerator &random, bool binary)
{
    QByteArray value(int(random.bounded(400)), Qt::Uninitialized);
    for (char &byte : value)
        byte = binary ? char(random.bounded(256)) : char('a' + random.bounded(26));
    return value;
}

int churn(QSettings *settings, quint32 seed, int keyCount)
{
    QRandomGenerator random(seed);
    for (;;) {
        const QString key = QStringLiteral("entry%1").arg(random.bounded(keyCount));
        const bool ok = random.bounded(5) == 0 ? reportedDelete(settings, key) : [&] {
            const bool binary = random.bounded(2) == 0;
            return reportedWrite(settings, key, randomValue(random, binary), binary);
        }();
        if (!ok)
            return 1;
    }
}

int writeKeys(QSettings *settings, const QString &prefix, int keyCount, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (int index = 0; index < keyCount; ++index) {
            const QString key = prefix + QString::number(index);
            if (!reportedWrite(settings, key, QStringLiteral("%1 round %2").arg(key).arg(round).toUtf8(), false))
                return 1;
        }
    }
    return 0;
}

int race(QSettings *settings, const QString &tag, int entryCount, int rounds)
{
    report({QStringLiteral("ready")});
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    for (int round = 0; round < rounds; ++round) {
        for (int index = 0; index < entryCount; ++index) {
            const QString key = QStringLiteral("shared%1").arg(index);
            if (!reportedWrite(settings, key, QStringLiteral("%1 %2").arg(tag).arg(round).toUtf8(), false))
                return 1;
            const JobResult read = readEntry(settings, service, key);
            if (read.finishedCount == 1 && read.error == Pantrelle::NoError)
                report({QStringLiteral("read"), hexOf(key), toHex(read.data)});
            else
                report({QStringLiteral("readerror"), hexOf(key), QString::number(read.error), hexOf(read.errorString)});
        }
    }
    return 0;
}

// Every round starts on the test's word, so that all workers change the same entries at once.
int rounds(QSettings *settings, const QString &tag, quint32 seed, int entryCount, int operations, int size)
{
    QRandomGenerator random(seed);
    char go[8];
    for (int round = 0;; ++round) {
        report({QStringLiteral("ready")});
        if (!std::fgets(go, sizeof go, stdin))
            return 0;
        for (int operation = 0; operation < operations; ++operation) {
            const QString key = QStringLiteral("shared%1").arg(random.bounded(entryCount));
            // A failed job is reported and the round goes on: the test counts what went wrong.
            if (random.bounded(5) < 2) {
                reportedDelete(settings, key);
                continue;
            }
            const QByteArray label = QStringLiteral("%1-%2-%3").arg(tag).arg(round).arg(operation).toUtf8();
            reportStep("start", "write", key, label);
            const JobResult written = writeEntry(settings, service, key, paddedValue(label, size));
            if (written.finishedCount != 1 || written.error != Pantrelle::NoError) {
                report({QStringLiteral("error"), QStringLiteral("write"), hexOf(key), QString::number(written.error),
                        hexOf(written.errorString)});
                continue;
            }
            reportStep("done", "write", key, label);
            const JobResult read = readEntry(settings, service, key);
            if (read.finishedCount == 1 && (read.error == Pantrelle::NoError || read.error == Pantrelle::EntryNotFound))
                report({QStringLiteral("read"), hexOf(key), toHex(read.data.left(read.data.indexOf('.')))});
            else
                report({QStringLiteral("readerror"), hexOf(key), QString::number(read.error), hexOf(read.errorString)});
        }
        report({QStringLiteral("round")});
    }
}

QString hexOfList(const QStringList &keys)
{
    return hexOf(keys.join(QLatin1Char('\n')));
}

// Lists and clears the whole service while other workers change its entries.
int clears(QSettings *settings, quint32 seed, int operations)
{
    QRandomGenerator random(seed);
    char go[8];
    for (;;) {
        report({QStringLiteral("ready")});
        if (!std::fgets(go, sizeof go, stdin))
            return 0;
        for (int operation = 0; operation < operations; ++operation) {
            if (random.bounded(2) == 0) {
                Pantrelle::ListPasswordsJob list(service);
                list.setAutoDelete(false);
                list.setSettings(settings);
                const JobResult listed = runJob(&list);
                if (listed.finishedCount == 1 && listed.error == Pantrelle::NoError)
                    report({QStringLiteral("listed"), hexOfList(list.keys()), hexOfList(list.keyPairsWithoutData()),
                            hexOfList(list.dataWithoutKeyPair())});
                else
                    report({QStringLiteral("listerror"), QString::number(listed.error), hexOf(listed.errorString)});
                continue;
            }
            reportStep("start", "clear", QString(), {});
            Pantrelle::DeleteAllPasswordsJob clear(service);
            clear.setAutoDelete(false);
            clear.setSettings(settings);
            const JobResult cleared = runJob(&clear);
            if (cleared.finishedCount == 1 && cleared.error == Pantrelle::NoError)
                reportStep("done", "clear", QString(), {});
            else
                report({QStringLiteral("error"), QStringLiteral("clear"), toHex({}), QString::number(cleared.error),
                        hexOf(cleared.errorString)});
        }
        report({QStringLiteral("round")});
    }
}

bool writeVersion(QSettings *settings, const QString &key, int version)
{
    return reportedWrite(settings, key, versionValue(version), isBinaryVersion(version));
}

void reportedReadWithMode(QSettings *settings, const QString &key, JobResult *read)
{
    *read = readEntry(settings, service, key);
    if (read->finishedCount == 1 && read->error == Pantrelle::NoError)
        report({QStringLiteral("readmode"), hexOf(key), read->binary ? QStringLiteral("binary") : QStringLiteral("text"),
                toHex(read->data)});
    else
        report({QStringLiteral("readerror"), hexOf(key), QString::number(read->error), hexOf(read->errorString)});
}

int alternate(QSettings *settings, const QString &key, int versions)
{
    if (!writeVersion(settings, key, 0))
        return 1;
    report({QStringLiteral("ready")});
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    for (int version = 1; version < versions; ++version) {
        if (!writeVersion(settings, key, version))
            return 1;
    }
    return 0;
}

int readModes(QSettings *settings, const QString &key, int lastVersion, int reads)
{
    report({QStringLiteral("ready")});
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    const QByteArray last = versionValue(lastVersion);
    JobResult read;
    for (int count = 0; count < reads && read.data != last; ++count)
        reportedReadWithMode(settings, key, &read);
    return 0;
}

int steps(QSettings *settings, const QString &key)
{
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const QList<QByteArray> words = QByteArray(line).trimmed().split(' ');
        if (words.first() == "write") {
            writeVersion(settings, key, words.value(1).toInt());
        } else {
            JobResult read;
            reportedReadWithMode(settings, key, &read);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: entryworker SETTINGS churn|write|race|rounds|clears|alternate|readmodes|steps "
                             "ARGUMENTS...\n");
        return 2;
    }
    // Without a settings object the jobs open the service's own settings.
    std::unique_ptr<QSettings> givenSettings;
    if (arguments.at(1) != QLatin1String("-"))
        givenSettings = std::make_unique<QSettings>(arguments.at(1), QSettings::IniFormat);
    QSettings *const settings = givenSettings.get();
    Pantrelle::Job::setDefaultKeyStoreInBackground(arguments.last() == QLatin1String("background"));
    const QString mode = arguments.at(2);
    if (mode == QLatin1String("churn"))
        return churn(settings, arguments.at(3).toUInt(), arguments.at(4).toInt());
    if (mode == QLatin1String("write"))
        return writeKeys(settings, arguments.at(3), arguments.at(4).toInt(), arguments.value(5).toInt());
    if (mode == QLatin1String("race"))
        return race(settings, arguments.at(3), arguments.at(4).toInt(), arguments.value(5).toInt());
    if (mode == QLatin1String("rounds") && arguments.size() == 8)
        return rounds(settings, arguments.at(3), arguments.at(4).toUInt(), arguments.at(5).toInt(),
                      arguments.at(6).toInt(), arguments.at(7).toInt());
    if (mode == QLatin1String("alternate"))
        return alternate(settings, arguments.at(3), arguments.at(4).toInt());
    if (mode == QLatin1String("readmodes") && arguments.size() >= 6)
        return readModes(settings, arguments.at(3), arguments.at(4).toInt(), arguments.at(5).toInt());
    if (mode == QLatin1String("steps")) {
        if (arguments.at(4) == QLatin1String("samemillisecond"))
            rewriteInSameMillisecond(settings ? settings->fileName() : QSettings(service, QString()).fileName());
        return steps(settings, arguments.at(3));
    }
    if (mode == QLatin1String("clears"))
        return clears(settings, arguments.at(3).toUInt(), arguments.at(4).toInt());
    std::fprintf(stderr, "entryworker: unknown mode %s\n", qPrintable(mode));
    return 2;
}
