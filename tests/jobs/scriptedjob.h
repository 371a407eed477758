// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef SCRIPTEDJOB_H
#define SCRIPTEDJOB_H

#include "job_p.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QStringList>

// A job whose backend ends each run as the test says: inside scheduledStart(), later from the
// event loop, or never. It writes what happens into a log the test owns, so that the log
// survives jobs that are deleted on the way.
class ScriptedJob : public Pantrelle::Job
{
public:
    enum Ending { AtOnce, Later, Never };

    ScriptedJob(const QString &name, Ending ending, QStringList *log, QObject *parent = nullptr);

    int runs() const;

    // The next run ends with this error instead of success.
    void failNextRun(Pantrelle::Error error, const QString &message);

    // Ends the current run the way a backend does.
    void finish();

private:
    friend class ScriptedJobPrivate;

    const Ending ending;
    QStringList *const log;
    int runCount = 0;
    QList<QPair<Pantrelle::Error, QString>> failures;
};

#endif
