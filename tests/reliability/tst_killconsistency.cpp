// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "entrystate.h"
#include "helperprocess.h"

#include <javacalls.h>

#include <pantrellehost/hostplatform.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

const QString service = QStringLiteral("org.pantrelle.reliability");
const int keyCount = 5;
const int killCount = 60;
// Long enough for a few jobs, including key pair generation, before the kill.
const int longestLifeAfterFirstJobMs = 1500;

// The entries of the move's kill table: the service's own, and one of another service that shares
// the settings file. Values that start with "text:" are written as text.
const QStringList movedEntries{QStringLiteral("e0=first secret"), QStringLiteral("e1=text:second secret"),
                               QStringLiteral("e2=") + QString(400, QLatin1Char('x'))};
const QString otherService = QStringLiteral("org.pantrelle.reliability.other");
const QString otherKey = QStringLiteral("other");

// The move's helper runs as a device with StrongBox, where the key store keeps protected keys.
QProcessEnvironment moveEnvironment(const QString &keyStoreDirectory)
{
    QProcessEnvironment environment = helperEnvironment(keyStoreDirectory);
    environment.insert(QStringLiteral("PANTRELLE_HOST_API_LEVEL"), QStringLiteral("28"));
    return environment;
}

// Runs the move's helper to its end, or to its kill; its lines, or none when it could not start.
QList<QStringList> runMoveWorker(const QString &directory, const QStringList &arguments, int killBefore = 0,
                                 QProcess::ExitStatus *exitStatus = nullptr, bool inBackground = false)
{
    QProcess helper;
    QProcessEnvironment environment = moveEnvironment(directory + QStringLiteral("/keystore"));
    if (inBackground)
        environment.insert(QStringLiteral("MOVEWORKER_BACKGROUND"), QStringLiteral("1"));
    if (killBefore > 0)
        environment.insert(QStringLiteral("KILL_BEFORE_CHANGE"), QString::number(killBefore));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(MOVEWORKER), QStringList{directory + QStringLiteral("/entries.ini")} + arguments);
    if (!helper.waitForStarted() || !helper.waitForFinished(120000))
        return {};
    if (exitStatus)
        *exitStatus = helper.exitStatus();
    QByteArray output = helper.readAllStandardOutput();
    return takeLines(&output);
}

QStringList movedKeys()
{
    QStringList keys;
    for (const QString &entry : movedEntries)
        keys.append(entry.section(QLatin1Char('='), 0, 0));
    return keys;
}

// Every settings value of the file, as a fresh reader finds it.
QMap<QString, QVariant> settingsValues(const QString &file)
{
    QSettings settings(file, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    const QStringList names = settings.allKeys();
    for (const QString &name : names)
        values.insert(name, settings.value(name));
    return values;
}

bool writeMoveEntries(const QString &directory)
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    runMoveWorker(directory, QStringList{QStringLiteral("setup"), service} + movedEntries, 0, &status);
    if (status != QProcess::NormalExit)
        return false;
    runMoveWorker(directory, {QStringLiteral("setup"), otherService, otherKey + QStringLiteral("=unrelated")}, 0, &status);
    return status == QProcess::NormalExit;
}

// Copies every file below from to the same place below to.
bool copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// The entries of the move's kill table, written once by the helper and copied into each row's
// directory: every row starts from the same files, without making the key pairs again.
bool setUpMoveEntries(const QString &directory)
{
    static QTemporaryDir written;
    static const bool writtenOnce = written.isValid() && writeMoveEntries(written.path());
    return writtenOnce && copyTree(written.path(), directory);
}

struct InFlight
{
    bool deleting = false;
    QString key;
    QByteArray value;
};

} // namespace

class TestKillConsistency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entriesSurviveSigkillWhole();
    void movesSurviveSigkillAtEveryChange_data();
    void movesSurviveSigkillAtEveryChange();

private:
    // Applies what the helper acknowledged; false on a line that reports a failed job.
    bool apply(const QList<QStringList> &lines);
    void verifyAfterKill();

    QTemporaryDir directory;
    QString settingsFile;
    QHash<QString, EntryState> entries;
    std::optional<InFlight> inFlight;
    int acknowledged = 0;
    int interruptedStatesSeen = 0;
};

void TestKillConsistency::initTestCase()
{
    QVERIFY(directory.isValid());
    settingsFile = directory.filePath(QStringLiteral("entries.ini"));
    PantrelleHost::setKeyStoreLocation(directory.filePath(QStringLiteral("keystore")));
    for (int index = 0; index < keyCount; ++index)
        entries.insert(QStringLiteral("entry%1").arg(index), EntryState::absent());
}

bool TestKillConsistency::apply(const QList<QStringList> &lines)
{
    for (const QStringList &fields : lines) {
        if (fields.size() < 4)
            return false;
        const QString key = QString::fromUtf8(fromHex(fields.at(2)));
        const bool deleting = fields.at(1) == QLatin1String("delete");
        if (fields.at(0) == QLatin1String("start")) {
            inFlight = InFlight{deleting, key, deleting ? QByteArray() : fromHex(fields.at(3))};
        } else if (fields.at(0) == QLatin1String("done")) {
            entries[key] = deleting ? EntryState::absent() : EntryState::holding(fromHex(fields.at(3)));
            inFlight.reset();
            ++acknowledged;
        } else {
            qWarning("the helper's job failed: %s", qPrintable(fields.join(QLatin1Char(' '))));
            return false;
        }
    }
    return true;
}

void TestKillConsistency::verifyAfterKill()
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    QCOMPARE(settings.status(), QSettings::NoError);
    QString reason;
    QVERIFY2(JavaCalls::keyStoreLoadsWholly(&reason), qPrintable(reason));

    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        const EntryState found = EntryState::of(readEntry(&settings, service, entry.key()));
        QList<EntryState> allowed{entry.value()};
        if (inFlight && inFlight->key == entry.key()) {
            allowed = inFlight->deleting ? statesAfterInterruptedDelete(entry.value())
                                         : statesAfterInterruptedWrite(entry.value(), inFlight->value);
        }
        QVERIFY2(allowed.contains(found),
                 qPrintable(QStringLiteral("%1 was %2 (%3 in flight), reads as %4")
                                .arg(entry.key(), entry.value().toString(),
                                     inFlight && inFlight->key == entry.key() ? QStringLiteral("a change")
                                                                               : QStringLiteral("nothing"),
                                     found.toString())));
        if (found.kind == EntryState::KeyPairMissing || found.kind == EntryState::Undecryptable)
            ++interruptedStatesSeen;
        entry.value() = found;
    }
    inFlight.reset();
}

void TestKillConsistency::entriesSurviveSigkillWhole()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    int killsMidJob = 0;

    for (int kill = 0; kill < killCount; ++kill) {
        QProcess helper;
        helper.setProcessEnvironment(helperEnvironment(directory.filePath(QStringLiteral("keystore"))));
        helper.start(QStringLiteral(ENTRYWORKER),
                     {settingsFile, QStringLiteral("churn"), QString::number(random.generate()), QString::number(keyCount)});
        QVERIFY2(helper.waitForStarted(), qPrintable(helper.errorString()));

        QByteArray output;
        QElapsedTimer sinceFirstJob;
        const int lifeMs = int(random.bounded(longestLifeAfterFirstJobMs));
        QElapsedTimer guard;
        guard.start();
        while (!sinceFirstJob.isValid() || sinceFirstJob.elapsed() < lifeMs) {
            QVERIFY2(guard.elapsed() < 120000, "the helper never started a job");
            QVERIFY2(helper.state() == QProcess::Running, helper.readAllStandardError().constData());
            helper.waitForReadyRead(5);
            output += helper.readAllStandardOutput();
            if (!sinceFirstJob.isValid() && output.contains("start "))
                sinceFirstJob.start();
            QVERIFY(apply(takeLines(&output)));
        }
        helper.kill();
        QVERIFY(helper.waitForFinished());
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        output += helper.readAllStandardOutput();
        QVERIFY(apply(takeLines(&output)));
        if (inFlight)
            ++killsMidJob;

        verifyAfterKill();
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d kills survived, %d of them during a job; %d jobs acknowledged; %d reads found a half-done delete",
          killCount, killsMidJob, acknowledged, interruptedStatesSeen);
    // Kills that only ever hit the gaps between jobs would prove little.
    QVERIFY(killsMidJob > killCount / 2);
}

void TestKillConsistency::movesSurviveSigkillAtEveryChange_data()
{
    QTest::addColumn<QString>("moved");
    QTest::addColumn<bool>("inBackground");
    QTest::addColumn<int>("killBefore");

    struct Scenario
    {
        const char *name;
        QString moved;
        bool inBackground;
    };
    const Scenario scenarios[] = {{"one entry", QStringLiteral("e1"), false},
                                  {"one entry in the background", QStringLiteral("e1"), true},
                                  {"whole service", QStringLiteral("*"), false}};
    // A move that runs to its end tells how many changes it makes, and of what.
    for (const Scenario &scenario : scenarios) {
        QTemporaryDir counting;
        QVERIFY(setUpMoveEntries(counting.path()));
        const QList<QStringList> lines = runMoveWorker(counting.path(), {QStringLiteral("move"), service, scenario.moved},
                                                       0, nullptr, scenario.inBackground);
        QVERIFY2(!lines.isEmpty() && lines.last() == QStringList{QStringLiteral("moved")},
                 "the move did not run to its end");
        for (const QStringList &line : lines) {
            if (line.first() != QLatin1String("change"))
                continue;
            QTest::addRow("%s, before change %s (%s)", scenario.name, qPrintable(line.at(1)), qPrintable(line.at(2)))
                << scenario.moved << scenario.inBackground << line.at(1).toInt();
        }
    }
}

// Killed before any change it makes, a move leaves every entry reading its secret and listed once,
// the next move completes it, and the entries it does not move keep their stored values.
void TestKillConsistency::movesSurviveSigkillAtEveryChange()
{
    QFETCH(QString, moved);
    QFETCH(bool, inBackground);
    QFETCH(int, killBefore);

    QTemporaryDir row;
    QVERIFY(setUpMoveEntries(row.path()));
    const QString file = row.filePath(QStringLiteral("entries.ini"));
    const QMap<QString, QVariant> before = settingsValues(file);

    QProcess::ExitStatus status = QProcess::NormalExit;
    const QList<QStringList> killed =
        runMoveWorker(row.path(), {QStringLiteral("move"), service, moved}, killBefore, &status, inBackground);
    QCOMPARE(status, QProcess::CrashExit);
    QVERIFY(!killed.isEmpty());

    // In a fresh process: reads and a listing, the move once more, then reads and a listing again.
    const QList<QStringList> verified = runMoveWorker(row.path(), QStringList{QStringLiteral("verify"), service, moved} + movedKeys());
    QStringList expected;
    for (const QString &entry : movedEntries) {
        const QString value = entry.section(QLatin1Char('='), 1);
        // The helper marks what reads back as text the way the entry's value says it was written.
        expected << QStringLiteral("read %1 %2").arg(toHex(entry.section(QLatin1Char('='), 0, 0).toUtf8()),
                                                      toHex(value.toUtf8()));
    }
    // The other service's entry in the shared settings has no key pair of this service.
    expected << QStringLiteral("listed %1 - %2").arg(toHex(movedKeys().join(QLatin1Char('\n')).toUtf8()),
                                                      toHex(otherKey.toUtf8()));
    const QStringList look = expected;
    expected = look + QStringList{QStringLiteral("moved")} + look;
    QStringList got;
    for (const QStringList &line : verified) {
        if (line.first() != QLatin1String("change"))
            got.append(line.join(QLatin1Char(' ')));
    }
    QCOMPARE(got, expected);

    // The entries moved are protected and nothing of the move is left; the others are as they were.
    const QMap<QString, QVariant> after = settingsValues(file);
    const QStringList movedNow = moved == QLatin1String("*") ? movedKeys() : QStringList{moved};
    for (auto value = before.cbegin(); value != before.cend(); ++value) {
        const QString entryKey = value.key().section(QLatin1Char('/'), 0, 0);
        if (movedNow.contains(entryKey))
            continue;
        QCOMPARE(after.value(value.key()), value.value());
    }
    for (const QString &entryKey : movedNow) {
        QVERIFY(after.value(entryKey + QStringLiteral("/type")).toString().startsWith(QLatin1String("KeyStoreAesGcm:")));
        QVERIFY(!after.contains(entryKey + QStringLiteral("/stagedType")));
        QVERIFY(!after.contains(entryKey + QStringLiteral("/stagedData")));
    }
    QCOMPARE(after.size(), before.size());
    PantrelleHost::setKeyStoreLocation(row.filePath(QStringLiteral("keystore")));
    const QStringList aliases = JavaCalls::aliases(JavaCalls::openKeyStore());
    QCOMPARE(aliases.filter(QStringLiteral("pantrelle_staging_")), QStringList());
    QCOMPARE(aliases.size(), movedEntries.size() + 1);
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(readEntry(&settings, otherService, otherKey).data, QByteArrayLiteral("unrelated"));
    PantrelleHost::setKeyStoreLocation(directory.filePath(QStringLiteral("keystore")));
}

QTEST_GUILESS_MAIN(TestKillConsistency)
#include "tst_killconsistency.moc"
