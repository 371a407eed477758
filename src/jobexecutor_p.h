// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JOBEXECUTOR_P_H
#define PANTRELLE_JOBEXECUTOR_P_H

#include <pantrelle/keychain.h>
#include <pantrelle/pantrelle_export.h>

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <deque>
#include <mutex>

QT_BEGIN_NAMESPACE
class QThread;
QT_END_NAMESPACE

namespace Pantrelle {

// The process-wide queue that runs jobs one at a time, in the order they were enqueued. Jobs may
// live in any thread that runs an event loop: each job starts on its own thread (at once when that
// is the calling thread, else through a posted call) and the executor learns of its end through
// direct connections, so no thread of the process needs to run its event loop for another
// thread's jobs. It never owns a job and lives until the process ends.
//
// A job is never dereferenced from another thread: the queue holds its address, and the job's
// destructor takes it out again before the address can be reused.
class PANTRELLE_EXPORT JobExecutor : public QObject
{
    Q_OBJECT
public:
    static JobExecutor *instance();

    // Called on the job's own thread.
    void enqueue(Job *job);
    // Called by the job's destructor while the executor holds an entry for it.
    void jobDestroyed(Job *job);

private Q_SLOTS:
    void jobFinished(Pantrelle::Job *job);

private:
    struct QueuedJob
    {
        Job *job = nullptr;
        QThread *thread = nullptr;
    };

    struct PostedStart
    {
        Job *job;
        quint64 turn;
    };

    JobExecutor();
    ~JobExecutor() override;

    // Called after the lock is released when enqueue() met the thread for the first time.
    void watchThread(QThread *thread);
    void threadFinished(QThread *thread);
    // With the lock held: hands the turn to the next waiting job unless one has it. Returns the
    // job when it lives in the calling thread, which then starts it once the lock is released;
    // a job of another thread gets its start posted.
    Job *startNextIfNoneRunning();
    void startPosted(const PostedStart &start);
    void run(Job *job);

    std::mutex mutex;
    // Not a QList, which would allocate every entry on its own.
    std::deque<QueuedJob> queue;
    // The job that has the turn, from the moment it gets it until its finished() or destroyed().
    QueuedJob running;
    // Tells a posted start from one made stale by a thread that ended and ran again.
    quint64 turn = 0;
    QSet<QThread *> watchedThreads;
};

} // namespace Pantrelle

#endif
