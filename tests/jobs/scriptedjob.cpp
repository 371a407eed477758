// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "scriptedjob.h"

#include <QtCore/QTimer>

class ScriptedJobPrivate : public Pantrelle::JobPrivate
{
public:
    ScriptedJobPrivate(const QString &service, ScriptedJob *q)
        : JobPrivate(service, q)
    {
    }

    void scheduledStart() override
    {
        auto *job = static_cast<ScriptedJob *>(q);
        ++job->runCount;
        job->log->append(QStringLiteral("run ") + job->objectName());
        switch (job->ending) {
        case ScriptedJob::AtOnce:
            job->finish();
            break;
        case ScriptedJob::Later:
            QTimer::singleShot(0, job, [job] { job->finish(); });
            break;
        case ScriptedJob::Never:
            break;
        }
    }
};

ScriptedJob::ScriptedJob(const QString &name, Ending ending, QStringList *log, QObject *parent)
    : Job(new ScriptedJobPrivate(QStringLiteral("scripted"), this), parent)
    , ending(ending)
    , log(log)
{
    setObjectName(name);
    // Connected before any start(), as an application's handler would be.
    connect(this, &Job::finished, this, [this](Pantrelle::Job *job) {
        this->log->append((job == this ? QStringLiteral("finished ") : QStringLiteral("finished with a stranger "))
                          + objectName());
    });
}

int ScriptedJob::runs() const
{
    return runCount;
}

void ScriptedJob::failNextRun(Pantrelle::Error error, const QString &message)
{
    failures.append(qMakePair(error, message));
}

void ScriptedJob::finish()
{
    // Copies, because a finished handler may delete the job.
    QStringList *const runLog = log;
    const QString name = objectName();
    if (failures.isEmpty()) {
        emitFinished();
    } else {
        const auto failure = failures.takeFirst();
        emitFinishedWithError(failure.first, failure.second);
    }
    runLog->append(QStringLiteral("returned from ") + name);
}
