// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobrunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

namespace {

// Far beyond any job's time, even under the sanitizers: only a job that hangs reaches it.
constexpr int finishTimeoutMs = 120000;

void configure(Pantrelle::Job *job, QSettings *settings, const QString &key)
{
    job->setAutoDelete(false);
    job->setKey(key);
    job->setSettings(settings);
}

} // namespace

JobResult runJob(Pantrelle::Job *job)
{
    JobResult result;
    // The loop sleeps until an event comes: processEvents() with a time limit returns at once
    // when nothing is pending, and a loop of it would take a processor from the job it waits for.
    QEventLoop waiting;
    QTimer::singleShot(finishTimeoutMs, &waiting, &QEventLoop::quit);
    QObject::connect(job, &Pantrelle::Job::finished, job, [&result, &waiting](Pantrelle::Job *finished) {
        ++result.finishedCount;
        waiting.quit();
        result.error = finished->error();
        result.errorString = finished->errorString();
        if (auto *read = qobject_cast<Pantrelle::ReadPasswordJob *>(finished)) {
            result.data = read->binaryData();
            result.text = read->textData();
            result.binary = read->isBinary();
        }
    });
    job->start();
    if (result.finishedCount == 0)
        waiting.exec();
    // A second finished() would come from an event that is already posted.
    QCoreApplication::processEvents();
    QObject::disconnect(job, &Pantrelle::Job::finished, job, nullptr);
    if (result.finishedCount == 0) {
        result.error = Pantrelle::Error(-1);
        result.errorString = QStringLiteral("the job never finished");
    }
    return result;
}

JobResult writeEntry(QSettings *settings, const QString &service, const QString &key, const QByteArray &data)
{
    Pantrelle::WritePasswordJob job(service);
    configure(&job, settings, key);
    job.setBinaryData(data);
    return runJob(&job);
}

JobResult writeTextEntry(QSettings *settings, const QString &service, const QString &key, const QString &text)
{
    Pantrelle::WritePasswordJob job(service);
    configure(&job, settings, key);
    job.setTextData(text);
    return runJob(&job);
}

JobResult readEntry(QSettings *settings, const QString &service, const QString &key)
{
    Pantrelle::ReadPasswordJob job(service);
    configure(&job, settings, key);
    return runJob(&job);
}

JobResult deleteEntry(QSettings *settings, const QString &service, const QString &key)
{
    Pantrelle::DeletePasswordJob job(service);
    configure(&job, settings, key);
    return runJob(&job);
}
