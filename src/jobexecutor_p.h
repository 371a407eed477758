// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JOBEXECUTOR_P_H
#define PANTRELLE_JOBEXECUTOR_P_H

#include <pantrelle/keychain.h>
#include <pantrelle/pantrelle_export.h>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace Pantrelle {

// The process-wide queue that runs jobs one at a time, in the order they were enqueued.
// It never owns a job; it lives until the process ends and takes no locks, so all jobs
// must live in the thread that first used it.
class PANTRELLE_EXPORT JobExecutor : public QObject
{
    Q_OBJECT
public:
    static JobExecutor *instance();

    void enqueue(Job *job);

private Q_SLOTS:
    void jobFinished(Pantrelle::Job *job);
    void jobDestroyed(QObject *object);

private:
    JobExecutor();
    ~JobExecutor() override;

    void startNextIfNoneRunning();
    void jobEnded();

    static JobExecutor *s_instance;

    QList<QPointer<Job>> queue;
    bool jobRunning = false;
};

} // namespace Pantrelle

#endif
