// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "scriptedjob.h"

#include <pantrelle/keychain.h>

#include <QtCore/QAtomicPointer>
#include <QtCore/QThread>
#include <QtTest/QtTest>

using namespace Pantrelle;

// Lives in a thread of its own, so that finished() reaches it only through a queued connection.
class FinishedReceiver : public QObject
{
    Q_OBJECT
public:
    QAtomicPointer<Job> receivedJob;
    QAtomicPointer<QThread> receivingThread;

public Q_SLOTS:
    void receive(Pantrelle::Job *job)
    {
        receivingThread.storeRelease(QThread::currentThread());
        receivedJob.storeRelease(job);
    }
};

// Its own program: the meta-type registry is process-wide, and nothing before this test may have
// registered Pantrelle::Job* on the library's behalf. The application here registers nothing.
class TestJobFinishedAcrossThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void finishedReachesAnotherThread_data();
    void finishedReachesAnotherThread();
};

void TestJobFinishedAcrossThreads::finishedReachesAnotherThread_data()
{
    QTest::addColumn<bool>("bySignature");
    QTest::newRow("signature strings") << true;
    QTest::newRow("member pointers") << false;
}

void TestJobFinishedAcrossThreads::finishedReachesAnotherThread()
{
    QFETCH(bool, bySignature);

    QThread thread;
    FinishedReceiver receiver;
    receiver.moveToThread(&thread);

    QStringList log;
    ScriptedJob job(QStringLiteral("A"), ScriptedJob::AtOnce, &log);
    job.setAutoDelete(false);
    if (bySignature)
        QVERIFY(connect(&job, SIGNAL(finished(Pantrelle::Job*)), &receiver, SLOT(receive(Pantrelle::Job*))));
    else
        QVERIFY(connect(&job, &Job::finished, &receiver, &FinishedReceiver::receive));
    // Started only now: Qt hands the connection's slot object to the receiving thread through its
    // own locks, which ThreadSanitizer does not see, but it sees the thread's start.
    thread.start();
    job.start();

    QTRY_COMPARE(receiver.receivedJob.loadAcquire(), static_cast<Job *>(&job));
    QCOMPARE(receiver.receivingThread.loadAcquire(), &thread);

    thread.quit();
    QVERIFY(thread.wait());
}

QTEST_GUILESS_MAIN(TestJobFinishedAcrossThreads)

#include "tst_jobfinishedacrossthreads.moc"
