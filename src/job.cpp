// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "job_p.h"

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

// The executor's queue holds guarded pointers, so a destroyed job needs no unregistering.
Job::~Job()
{
    if (d->destroyedDuringFinished)
        *d->destroyedDuringFinished = true;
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

ReadPasswordJob::ReadPasswordJob(const QString &service, QObject *parent)
    : Job(new ReadPasswordJobPrivate(service, this), parent)
{
}

ReadPasswordJob::~ReadPasswordJob() = default;

QString ReadPasswordJob::textData() const
{
    // The text ends at the first zero byte, where Qt 5's QString::fromUtf8 of a byte array stops;
    // Qt 6's decodes past it, and an entry must read the same under both majors.
    if (d->data.isNull())
        return QString();
    return QString::fromUtf8(d->data.constData(), int(qstrnlen(d->data.constData(), uint(d->data.size()))));
}

QByteArray ReadPasswordJob::binaryData() const
{
    return d->data;
}

bool ReadPasswordJob::isBinary() const
{
    return d->mode == JobPrivate::Binary;
}

WritePasswordJob::WritePasswordJob(const QString &service, QObject *parent)
    : Job(new WritePasswordJobPrivate(service, this), parent)
{
}

WritePasswordJob::~WritePasswordJob() = default;

void WritePasswordJob::setTextData(const QString &data)
{
    d->data = data.toUtf8();
    d->mode = JobPrivate::Text;
}

void WritePasswordJob::setBinaryData(const QByteArray &data)
{
    d->data = data;
    d->mode = JobPrivate::Binary;
}

bool WritePasswordJob::envelopeForSmallData() const
{
    return static_cast<const WritePasswordJobPrivate *>(d)->envelopeForSmallData;
}

void WritePasswordJob::setEnvelopeForSmallData(bool envelope)
{
    static_cast<WritePasswordJobPrivate *>(d)->envelopeForSmallData = envelope;
}

DeletePasswordJob::DeletePasswordJob(const QString &service, QObject *parent)
    : Job(new DeletePasswordJobPrivate(service, this), parent)
{
}

DeletePasswordJob::~DeletePasswordJob() = default;

ListPasswordsJob::ListPasswordsJob(const QString &service, QObject *parent)
    : Job(new ListPasswordsJobPrivate(service, this), parent)
{
}

ListPasswordsJob::~ListPasswordsJob() = default;

QStringList ListPasswordsJob::keys() const
{
    return static_cast<const ListPasswordsJobPrivate *>(d)->keys;
}

QStringList ListPasswordsJob::keyPairsWithoutData() const
{
    return static_cast<const ListPasswordsJobPrivate *>(d)->keyPairsWithoutData;
}

QStringList ListPasswordsJob::dataWithoutKeyPair() const
{
    return static_cast<const ListPasswordsJobPrivate *>(d)->dataWithoutKeyPair;
}

DeleteAllPasswordsJob::DeleteAllPasswordsJob(const QString &service, QObject *parent)
    : Job(new DeleteAllPasswordsJobPrivate(service, this), parent)
{
}

DeleteAllPasswordsJob::~DeleteAllPasswordsJob() = default;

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

void JobPrivate::runInBackground(std::function<void()> keyStoreWork, std::function<void()> continuation)
{
    if (!reply)
        reply = std::make_shared<KeyStoreThread::Reply>(q);
    KeyStoreThread::submit([reply = reply, keyStoreWork = std::move(keyStoreWork),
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

ReadPasswordJobPrivate::ReadPasswordJobPrivate(const QString &service, ReadPasswordJob *q)
    : JobPrivate(service, q)
{
}

ReadPasswordJobPrivate::~ReadPasswordJobPrivate() = default;

// No wallet replies arrive on Android; the slots only keep the class's meta-object and virtual table fixed.
void ReadPasswordJobPrivate::kwalletOpenFinished(QDBusPendingCallWatcher *)
{
}

void ReadPasswordJobPrivate::kwalletEntryTypeFinished(QDBusPendingCallWatcher *)
{
}

void ReadPasswordJobPrivate::kwalletFinished(QDBusPendingCallWatcher *)
{
}

WritePasswordJobPrivate::WritePasswordJobPrivate(const QString &service, WritePasswordJob *q)
    : JobPrivate(service, q)
{
}

WritePasswordJobPrivate::~WritePasswordJobPrivate() = default;

DeletePasswordJobPrivate::DeletePasswordJobPrivate(const QString &service, DeletePasswordJob *q)
    : JobPrivate(service, q)
{
}

DeletePasswordJobPrivate::~DeletePasswordJobPrivate() = default;

ListPasswordsJobPrivate::ListPasswordsJobPrivate(const QString &service, ListPasswordsJob *q)
    : JobPrivate(service, q)
{
}

ListPasswordsJobPrivate::~ListPasswordsJobPrivate() = default;

DeleteAllPasswordsJobPrivate::DeleteAllPasswordsJobPrivate(const QString &service, DeleteAllPasswordsJob *q)
    : JobPrivate(service, q)
{
}

DeleteAllPasswordsJobPrivate::~DeleteAllPasswordsJobPrivate() = default;

bool isAvailable()
{
    return true;
}

} // namespace Pantrelle
