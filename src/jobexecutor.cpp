// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobexecutor_p.h"

namespace Pantrelle {

JobExecutor *JobExecutor::s_instance = nullptr;

JobExecutor::JobExecutor() = default;

JobExecutor::~JobExecutor() = default;

JobExecutor *JobExecutor::instance()
{
    if (!s_instance)
        s_instance = new JobExecutor;
    return s_instance;
}

void JobExecutor::enqueue(Job *job)
{
    queue.append(job);
    startNextIfNoneRunning();
}

void JobExecutor::startNextIfNoneRunning()
{
    if (jobRunning)
        return;

    // Entries of jobs destroyed while they waited read as null and are dropped.
    QPointer<Job> next;
    while (!next && !queue.isEmpty())
        next = queue.takeFirst();
    if (!next)
        return;

    // Connected only now, so that the application's handlers, connected before start(),
    // run before the next job starts.
    connect(next, SIGNAL(finished(Pantrelle::Job*)), this, SLOT(jobFinished(Pantrelle::Job*)));
    connect(next, SIGNAL(destroyed(QObject*)), this, SLOT(jobDestroyed(QObject*)));
    jobRunning = true;
    // The job may finish inside this call and the slots may already have started the jobs
    // behind it, so nothing here may look at the state afterwards.
    next->scheduledStart();
}

void JobExecutor::jobFinished(Pantrelle::Job *)
{
    jobEnded();
}

void JobExecutor::jobDestroyed(QObject *)
{
    jobEnded();
}

void JobExecutor::jobEnded()
{
    // Dropping both connections at the first signal makes a second finished(), or the
    // destruction of a finished job, pass the executor by.
    disconnect(sender(), nullptr, this, nullptr);
    jobRunning = false;
    startNextIfNoneRunning();
}

} // namespace Pantrelle
