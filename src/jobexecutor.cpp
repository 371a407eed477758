// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobexecutor_p.h"

#include "job_p.h"

#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <algorithm>

namespace Pantrelle {

JobExecutor *JobExecutor::s_instance = nullptr;

JobExecutor::JobExecutor() = default;

JobExecutor::~JobExecutor() = default;

JobExecutor *JobExecutor::instance()
{
    static std::once_flag created;
    std::call_once(created, [] { s_instance = new JobExecutor; });
    return s_instance;
}

void JobExecutor::enqueue(Job *job)
{
    if (!job)
        return;
    QThread *const thread = job->thread();
    watchThread(thread);

    Job *next = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Counted rather than a connection to destroyed(), which a queue of short jobs would make
        // and drop for each.
        ++job->d->executorEntries;
        queue.push_back({job, thread});
        next = startNextIfNoneRunning();
    }
    if (next)
        next->scheduledStart();
}

// A thread that ends runs none of its waiting jobs, so they leave the queue with it.
void JobExecutor::watchThread(QThread *thread)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (watchedThreads.contains(thread))
            return;
        watchedThreads.insert(thread);
    }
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
    QMetaObject::invokeMethod(running.job, [start = PostedStart{running.job, turn}] { s_instance->startPosted(start); },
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
    job->scheduledStart();
}

void JobExecutor::jobFinished(Job *job)
{
    Job *next = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // A second finished() of a job that no longer has the turn passes the executor by.
        if (running.job != job)
            return;
        --job->d->executorEntries;
        running = QueuedJob();
        next = startNextIfNoneRunning();
    }
    if (next)
        next->scheduledStart();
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
        next->scheduledStart();
}

} // namespace Pantrelle
