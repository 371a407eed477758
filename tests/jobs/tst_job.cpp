// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobexecutor_p.h"
#include "job_p.h"
#include "scriptedjob.h"

#include <pantrelle/keychain.h>

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

using namespace Pantrelle;

namespace {

// Reaches the private state of a request class, which only a backend may otherwise touch.
template<typename RequestJob>
class OpenJob : public RequestJob
{
public:
    OpenJob()
        : RequestJob(QStringLiteral("service"))
    {
    }

    JobPrivate *state() const { return this->d; }
};

using JobFactory = std::function<Job *(const QString &service)>;

} // namespace

Q_DECLARE_METATYPE(JobFactory)

class TestJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newJobDefaults_data();
    void newJobDefaults();
    void readDataDecoding_data();
    void readDataDecoding();
    void writeDataSetsMode_data();
    void writeDataSetsMode();
    void settingsAreOnlyWatched();

    void startOnlyPostsTheRun();
    void jobsRunOneAtATimeInStartOrder();
    void jobsThatCannotRunAreSkipped_data();
    void jobsThatCannotRunAreSkipped();
    void nextJobStartsInsideFinishedEmission();
    void jobStartedTwiceRunsTwice();
    void signalsOfAFinishedJobLeaveTheQueueAlone();
    void finishedHandlerMayDeleteTheJob();
    void autoDeletion_data();
    void autoDeletion();

private:
    ScriptedJob *makeJob(const QString &name, ScriptedJob::Ending ending);

    // Parent of every scripted job, so that nothing a test leaves behind holds the queue.
    std::unique_ptr<QObject> owner;
    QStringList log;
};

void TestJob::init()
{
    owner = std::make_unique<QObject>();
    log.clear();
}

void TestJob::cleanup()
{
    owner.reset();
}

ScriptedJob *TestJob::makeJob(const QString &name, ScriptedJob::Ending ending)
{
    return new ScriptedJob(name, ending, &log, owner.get());
}

void TestJob::newJobDefaults_data()
{
    QTest::addColumn<JobFactory>("create");
    QTest::addColumn<QString>("className");
    QTest::newRow("read") << JobFactory([](const QString &s) { return new ReadPasswordJob(s); })
                          << "Pantrelle::ReadPasswordJob";
    QTest::newRow("write") << JobFactory([](const QString &s) { return new WritePasswordJob(s); })
                           << "Pantrelle::WritePasswordJob";
    QTest::newRow("delete") << JobFactory([](const QString &s) { return new DeletePasswordJob(s); })
                            << "Pantrelle::DeletePasswordJob";
}

void TestJob::newJobDefaults()
{
    QFETCH(JobFactory, create);
    QFETCH(QString, className);

    const std::unique_ptr<Job> job(create(QStringLiteral("org.example.mail")));
    QCOMPARE(QString::fromLatin1(job->metaObject()->className()), className);
    QCOMPARE(job->service(), QStringLiteral("org.example.mail"));
    QCOMPARE(job->error(), NoError);
    QVERIFY(job->errorString().isNull());
    QVERIFY(job->autoDelete());
    QVERIFY(!job->insecureFallback());
    QVERIFY(!job->settings());
    QVERIFY(job->key().isNull());
}

void TestJob::readDataDecoding_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QByteArray() << QString();
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("");
    // Qt 6's QString::fromUtf8 would keep what follows the zero byte; the text ends there under
    // both majors, as it always has.
    QTest::newRow("zero byte inside") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
    QTest::newRow("zero byte first") << QByteArray("\0ab", 3) << QStringLiteral("");
    QTest::newRow("UTF-8") << QByteArray("gr\xc3\xbc\xc3\x9f") << QString::fromUtf8("gr\xc3\xbc\xc3\x9f");
}

void TestJob::readDataDecoding()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);

    OpenJob<ReadPasswordJob> job;
    job.state()->data = data;
    QCOMPARE(job.textData(), text);
    QCOMPARE(job.textData().isNull(), text.isNull());
    QCOMPARE(job.binaryData(), data);
    QCOMPARE(job.binaryData().size(), data.size());
}

void TestJob::writeDataSetsMode_data()
{
    QTest::addColumn<bool>("textLast");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("text, then bytes") << false << int(JobPrivate::Binary) << QByteArray("\x00\xff", 2);
    QTest::newRow("bytes, then text") << true << int(JobPrivate::Text) << QByteArray("gr\xc3\xbc\xc3\x9f");
}

void TestJob::writeDataSetsMode()
{
    QFETCH(bool, textLast);
    QFETCH(int, mode);
    QFETCH(QByteArray, data);

    OpenJob<WritePasswordJob> job;
    if (textLast) {
        job.setBinaryData(QByteArray("\x00\xff", 2));
        job.setTextData(QString::fromUtf8("gr\xc3\xbc\xc3\x9f"));
    } else {
        job.setTextData(QString::fromUtf8("gr\xc3\xbc\xc3\x9f"));
        job.setBinaryData(QByteArray("\x00\xff", 2));
    }
    QCOMPARE(int(job.state()->mode), mode);
    QCOMPARE(job.state()->data, data);
}

void TestJob::settingsAreOnlyWatched()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DeletePasswordJob job(QStringLiteral("service"));

    auto *settings = new QSettings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    job.setSettings(settings);
    QCOMPARE(job.settings(), settings);
    delete settings;
    QVERIFY(!job.settings());

    QSettings kept(dir.filePath(QStringLiteral("kept.ini")), QSettings::IniFormat);
    job.setSettings(&kept);
    job.setSettings(nullptr);
    QVERIFY(!job.settings());
}

void TestJob::startOnlyPostsTheRun()
{
    ScriptedJob *job = makeJob(QStringLiteral("A"), ScriptedJob::AtOnce);
    job->start();
    QCOMPARE(job->runs(), 0);
    QVERIFY(log.isEmpty());

    QTRY_COMPARE(log, QStringList({"run A", "finished A", "returned from A"}));
}

void TestJob::jobsRunOneAtATimeInStartOrder()
{
    for (const char *name : {"A", "B", "C"})
        makeJob(QString::fromLatin1(name), ScriptedJob::Later)->start();

    // Each job starts from inside the finished emission of the one before it.
    QTRY_COMPARE(log, QStringList({"run A", "finished A", "run B", "returned from A",
                                   "finished B", "run C", "returned from B",
                                   "finished C", "returned from C"}));
}

void TestJob::jobsThatCannotRunAreSkipped_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("expected");
    const QStringList withoutB = {"run A", "finished A", "run C", "finished C", "returned from C", "returned from A"};
    QTest::newRow("deleted while its start is posted") << "posted" << withoutB;
    QTest::newRow("deleted while it waits") << "waiting" << withoutB;
    QTest::newRow("null job in the queue")
        << "null" << QStringList({"run A", "finished A", "run B", "finished B", "run C", "finished C",
                                  "returned from C", "returned from B", "returned from A"});
    QTest::newRow("running job deleted")
        << "running" << QStringList({"run A", "run B", "finished B", "run C", "finished C",
                                     "returned from C", "returned from B"});
}

void TestJob::jobsThatCannotRunAreSkipped()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, expected);

    ScriptedJob *a = makeJob(QStringLiteral("A"), ScriptedJob::Never);
    ScriptedJob *b = makeJob(QStringLiteral("B"), ScriptedJob::AtOnce);
    ScriptedJob *c = makeJob(QStringLiteral("C"), ScriptedJob::AtOnce);
    a->start();
    b->start();
    if (stage == QLatin1String("null")) {
        QTRY_COMPARE(log, QStringList({"run A"}));
        JobExecutor::instance()->enqueue(nullptr);
    }
    c->start();
    if (stage == QLatin1String("posted"))
        delete b;
    QTRY_COMPARE(log, QStringList({"run A"}));
    QCoreApplication::processEvents();
    if (stage == QLatin1String("waiting"))
        delete b;

    if (stage == QLatin1String("running"))
        delete a;
    else
        a->finish();
    QTRY_COMPARE(log, expected);
}

void TestJob::nextJobStartsInsideFinishedEmission()
{
    ScriptedJob *blocker = makeJob(QStringLiteral("H"), ScriptedJob::Never);
    blocker->start();
    makeJob(QStringLiteral("A"), ScriptedJob::AtOnce)->start();
    makeJob(QStringLiteral("B"), ScriptedJob::AtOnce)->start();
    QTRY_COMPARE(log, QStringList({"run H"}));
    QCoreApplication::processEvents();

    blocker->finish();
    // B runs before A's emitFinished() returns, so before A schedules its deletion.
    QCOMPARE(log, QStringList({"run H", "finished H", "run A", "finished A", "run B", "finished B",
                               "returned from B", "returned from A", "returned from H"}));
}

void TestJob::jobStartedTwiceRunsTwice()
{
    ScriptedJob *job = makeJob(QStringLiteral("A"), ScriptedJob::AtOnce);
    job->setAutoDelete(false);
    job->failNextRun(AccessError, QStringLiteral("denied"));
    job->start();
    job->start();

    QTRY_COMPARE(log, QStringList({"run A", "finished A", "returned from A",
                                   "run A", "finished A", "returned from A"}));
    // The second run succeeded, and the job reports that run alone.
    QCOMPARE(job->error(), NoError);
    QVERIFY(job->errorString().isNull());
}

void TestJob::signalsOfAFinishedJobLeaveTheQueueAlone()
{
    ScriptedJob *a = makeJob(QStringLiteral("A"), ScriptedJob::AtOnce);
    a->setAutoDelete(false);
    ScriptedJob *b = makeJob(QStringLiteral("B"), ScriptedJob::Never);
    a->start();
    b->start();
    makeJob(QStringLiteral("C"), ScriptedJob::AtOnce)->start();
    QTRY_COMPARE(log, QStringList({"run A", "finished A", "returned from A", "run B"}));
    QCoreApplication::processEvents();

    // Had the executor stayed connected to A, either of these would start C while B runs.
    a->finish();
    delete a;
    QCOMPARE(log, QStringList({"run A", "finished A", "returned from A", "run B",
                               "finished A", "returned from A"}));

    b->finish();
    QTRY_COMPARE(log, QStringList({"run A", "finished A", "returned from A", "run B",
                                   "finished A", "returned from A",
                                   "finished B", "run C", "finished C", "returned from C", "returned from B"}));
}

void TestJob::finishedHandlerMayDeleteTheJob()
{
    ScriptedJob *blocker = makeJob(QStringLiteral("H"), ScriptedJob::Never);
    ScriptedJob *a = makeJob(QStringLiteral("A"), ScriptedJob::AtOnce);
    QPointer<ScriptedJob> watchA(a);
    connect(a, &Job::finished, this, [](Job *job) { delete job; });
    blocker->start();
    a->start();
    makeJob(QStringLiteral("B"), ScriptedJob::AtOnce)->start();
    QTRY_COMPARE(log, QStringList({"run H"}));
    QCoreApplication::processEvents();

    blocker->finish();
    QVERIFY(watchA.isNull());
    QCOMPARE(log, QStringList({"run H", "finished H", "run A", "finished A", "run B", "finished B",
                               "returned from B", "returned from A", "returned from H"}));
}

void TestJob::autoDeletion_data()
{
    QTest::addColumn<bool>("autoDelete");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestJob::autoDeletion()
{
    QFETCH(bool, autoDelete);

    ScriptedJob *job = makeJob(QStringLiteral("A"), ScriptedJob::AtOnce);
    QPointer<ScriptedJob> watch(job);
    job->setAutoDelete(autoDelete);
    bool aliveInHandler = false;
    connect(job, &Job::finished, this, [&] { aliveInHandler = !watch.isNull(); });
    job->start();

    QTRY_COMPARE(log, QStringList({"run A", "finished A", "returned from A"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(aliveInHandler);
    QCOMPARE(watch.isNull(), autoDelete);
}

QTEST_GUILESS_MAIN(TestJob)

#include "tst_job.moc"
