// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobexecutor_p.h"

#include "job_p.h"

#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <algorithm>

namespace Pantrelle {

JobExecutor::JobExecutor() = default;

JobExecutor::~JobExecutor() = default;

JobExecutor *JobExecutor::instance()
{
    // Never destroyed: other threads' jobs may still end while the process exits. A static's
    // guard costs a job's several calls here less than std::call_once, which sets thread-local
    // state on each.
    static JobExecutor *const executor = new JobExecutor;
    return executor;
}

void JobExecutor::enqueue(Job *job)
{
    if (!job)
        return;
    QThread *const thread = job->thread();
    bool newThread = false;
    Job *next = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!watchedThreads.contains(thread)) {
            watchedThreads.insert(thread);
            newThread = true;
        }
        // Counted rather than a connection to destroyed(), which a queue of short jobs would make
        // and drop for each.
        ++job->d->executorEntries;
        queue.push_back({job, thread});
        next = startNextIfNoneRunning();
    }
    // The thread is the calling one, so it cannot end before it is watched.
    if (newThread)
        watchThread(thread);
    if (next)
        run(next);
}

// A thread that ends runs none of its waiting jobs, so they leave the queue with it.
void JobExecutor::watchThread(QThread *thread)
{
    // Emitted on the ending thread itself, after its event loop has stopped.
    connect(thread, &QThread::finished, this, [this, thread] { threadFinished(thread); }, Qt::DirectConnection);
}

void JobExecutor::threadFinished(QThread *thread)
{
    disconnect(thread, &QThread::finished, this, nullptr);
    const std::lock_guard<std::mutex> lock(mutex);
    watchedThreads.remove(thread);
    // The jobs are this thread's own.
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [thread](const QueuedJob &queued) {
                                   if (queued.thread != thread)
                                       return false;
                                   --queued.job->d->executorEntries;
                                   return true;
                               }),
                queue.end());
    if (running.thread == thread) {
        --running.job->d->executorEntries;
        running = QueuedJob();
        // Every job of this thread has left the queue, so the next one starts elsewhere.
        startNextIfNoneRunning();
    }
}

Job *JobExecutor::startNextIfNoneRunning()
{
    if (running.job || queue.empty())
        return nullptr;
    running = queue.front();
    queue.pop_front();
    ++turn;
    if (running.thread == QThread::currentThread())
        return running.job;
    // Posted under the lock: the job cannot be destroyed before its destroyed() handler has
    // taken the lock, and its destruction discards the posted call.
    // The start reaches startPosted() by reference and is read there only under the lock, which
    // is held here while it is made: Qt's event queue hands it over through locks that race
    // checkers do not see.
    QMetaObject::invokeMethod(running.job, [this, start = PostedStart{running.job, turn}] { startPosted(start); },
                              Qt::QueuedConnection);
    return nullptr;
}

void JobExecutor::startPosted(const PostedStart &start)
{
    Job *job = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (running.job != start.job || turn != start.turn)
            return;
        job = start.job;
    }
    run(job);
}

void JobExecutor::run(Job *job)
{
    // Connected only now, so that the application's handlers, connected before start(), run
    // before the next job starts; direct, because the job emits on its own thread. Connections by
    // member pointer skip the parsing and lookup of signatures, which a queue of short jobs feels.
    connect(job, &Job::finished, this, &JobExecutor::jobFinished, Qt::DirectConnection);
    // The job may finish inside this call and the jobs behind it may already have started, so
    // nothing here may look at the state afterwards.
    job->scheduledStart();
}

void JobExecutor::jobFinished(Pantrelle::Job *job)
{
    // A second finished() of the job passes the executor by.
    disconnect(job, &Job::finished, this, &JobExecutor::jobFinished);
    Job *next = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (running.job != job)
            return;
        --job->d->executorEntries;
        running = QueuedJob();
        next = startNextIfNoneRunning();
    }
    if (next)
        run(next);
}

void JobExecutor::jobDestroyed(Job *job)
{
    Job *next = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        job->d->executorEntries = 0;
        queue.erase(std::remove_if(queue.begin(), queue.end(), [job](const QueuedJob &queued) { return queued.job == job; }),
                    queue.end());
        if (running.job != job)
            return;
        running = QueuedJob();
        next = startNextIfNoneRunning();
    }
    if (next)
        run(next);
}

} // namespace Pantrelle
