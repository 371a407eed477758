// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "job_p.h"

#include "backends/backend_p.h"
#include "jobexecutor_p.h"
#include "keystorethread_p.h"

#include <QtCore/QMetaObject>

#include <atomic>

namespace Pantrelle {

namespace {

// Read by every job's constructor, on any thread.
std::atomic<bool> keyStoreInBackgroundByDefault{false};

} // namespace

Job::Job(JobPrivate *d, QObject *parent)
    : QObject(parent)
    , d(d)
{
}

Job::~Job()
{
    if (d->destroyedDuringFinished)
        *d->destroyedDuringFinished = true;
    // Before the address can be reused. Read without the lock: only this thread changes it.
    if (d->executorEntries)
        JobExecutor::instance()->jobDestroyed(this);
    delete d;
}

QString Job::service() const
{
    return d->service;
}

QString Job::key() const
{
    return d->key;
}

void Job::setKey(const QString &key)
{
    d->key = key;
}

QSettings *Job::settings() const
{
    return d->settings;
}

void Job::setSettings(QSettings *settings)
{
    d->settings = settings;
}

bool Job::autoDelete() const
{
    return d->autoDelete;
}

void Job::setAutoDelete(bool autoDelete)
{
    d->autoDelete = autoDelete;
}

bool Job::insecureFallback() const
{
    return d->insecureFallback;
}

void Job::setInsecureFallback(bool insecureFallback)
{
    d->insecureFallback = insecureFallback;
}

Error Job::error() const
{
    return d->error;
}

QString Job::errorString() const
{
    return d->errorString;
}

void Job::setError(Error error)
{
    d->error = error;
}

void Job::setErrorString(const QString &errorString)
{
    d->errorString = errorString;
}

bool Job::keyStoreInBackground() const
{
    return d->keyStoreInBackground;
}

void Job::setKeyStoreInBackground(bool inBackground)
{
    d->keyStoreInBackground = inBackground;
}

bool Job::defaultKeyStoreInBackground()
{
    return keyStoreInBackgroundByDefault;
}

void Job::setDefaultKeyStoreInBackground(bool inBackground)
{
    keyStoreInBackgroundByDefault = inBackground;
}

void Job::start()
{
    // By member pointer, so that no start searches the meta-object for the name; still a posted
    // call, delivered in order on the job's thread.
    QMetaObject::invokeMethod(this, &Job::doStart, Qt::QueuedConnection);
}

void Job::doStart()
{
    JobExecutor::instance()->enqueue(this);
}

void Job::scheduledStart()
{
    // What a job reports is the outcome of this run alone, not of one before it.
    d->error = NoError;
    d->errorString.clear();
    d->scheduledStart();
}

void Job::emitFinished()
{
    // A handler may delete the job synchronously; then nothing of it may be read afterwards. The
    // destructor says so through a flag here, which costs less than a guarded pointer's shared
    // count; a nested emission keeps its own flag and passes the news on.
    bool destroyed = false;
    bool *const outerDestroyed = d->destroyedDuringFinished;
    d->destroyedDuringFinished = &destroyed;
    Q_EMIT finished(this);
    if (destroyed) {
        if (outerDestroyed)
            *outerDestroyed = true;
        return;
    }
    d->destroyedDuringFinished = outerDestroyed;
    if (d->autoDelete)
        deleteLater();
}

void Job::emitFinishedWithError(Error error, const QString &errorString)
{
    setError(error);
    setErrorString(errorString);
    emitFinished();
}

JobPrivate::JobPrivate(const QString &service, Job *q)
    : q(q)
    , service(service)
    , keyStoreInBackground(keyStoreInBackgroundByDefault)
{
}

JobPrivate::~JobPrivate()
{
    if (reply)
        reply->receiverDestroyed();
}

QString JobPrivate::modeToString(Mode mode)
{
    return dataModeToString(mode);
}

JobPrivate::Mode JobPrivate::stringToMode(const QString &mode)
{
    return stringToDataMode(mode);
}

std::shared_ptr<KeyStoreThread::Reply> JobPrivate::replyToJobThread()
{
    if (!reply)
        reply = std::make_shared<KeyStoreThread::Reply>(q);
    return reply;
}

void JobPrivate::runInBackground(std::function<void()> keyStoreWork, std::function<void()> continuation)
{
    KeyStoreThread::submit([reply = replyToJobThread(), keyStoreWork = std::move(keyStoreWork),
                            continuation = std::move(continuation)]() mutable {
        keyStoreWork();
        reply->post(std::move(continuation));
    });
}

void JobPrivate::kwalletFinished(QDBusPendingCallWatcher *)
{
}

void JobPrivate::kwalletOpenFinished(QDBusPendingCallWatcher *)
{
}

bool isAvailable()
{
    return currentBackend().isAvailable();
}

} // namespace Pantrelle
