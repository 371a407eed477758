// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "entrystate.h"
#include "helperprocess.h"

#include <javacalls.h>

#include <pantrellehost/hostplatform.h>

#include <QElapsedTimer>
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

QTEST_GUILESS_MAIN(TestKillConsistency)
#include "tst_killconsistency.moc"
