// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "timedjobs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>

#include <chrono>

std::optional<double> runToCompletion(const QList<Pantrelle::Job *> &jobs)
{
    using Clock = std::chrono::steady_clock;
    QEventLoop loop;
    int running = jobs.size();
    bool allSucceeded = true;
    Clock::time_point lastFinished;
    for (Pantrelle::Job *job : jobs) {
        QObject::connect(job, &Pantrelle::Job::finished, &loop, [&](Pantrelle::Job *finished) {
            allSucceeded = allSucceeded && finished->error() == Pantrelle::NoError;
            if (--running > 0)
                return;
            lastFinished = Clock::now();
            loop.quit();
        });
    }
    const Clock::time_point firstStart = Clock::now();
    for (Pantrelle::Job *job : jobs)
        job->start();
    if (running > 0)
        loop.exec();
    disposeFinishedJobs();
    if (!allSucceeded)
        return std::nullopt;
    return std::chrono::duration<double>(lastFinished - firstStart).count();
}

std::optional<double> runToCompletion(Pantrelle::Job *job)
{
    return runToCompletion(QList<Pantrelle::Job *>{job});
}

void disposeFinishedJobs()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
