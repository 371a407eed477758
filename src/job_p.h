// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JOB_P_H
#define PANTRELLE_JOB_P_H

#include <pantrelle/keychain.h>
#include <pantrelle/pantrelle_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
// Kept only as an opaque pointer type, so nothing here needs Qt D-Bus.
class QDBusPendingCallWatcher;
QT_END_NAMESPACE

namespace Pantrelle {

namespace KeyStoreThread {
class Reply;
}

class PANTRELLE_EXPORT JobPrivate : public QObject
{
    Q_OBJECT
public:
    // The underlying type is fixed so that any int read from elsewhere is a value of the type, as
    // modeToString() expects of the values it has no name for.
    enum Mode : int {
        Text = 0,
        Binary = 1
    };

    JobPrivate(const QString &service, Job *q);
    ~JobPrivate() override;

    static QString modeToString(Mode mode);
    static Mode stringToMode(const QString &mode);

    // Runs the job's platform work; every run ends with exactly one emitFinished() or
    // emitFinishedWithError() of q, as its last access to the job.
    virtual void scheduledStart() = 0;

    virtual void kwalletFinished(QDBusPendingCallWatcher *watcher);
    virtual void kwalletOpenFinished(QDBusPendingCallWatcher *watcher);

    // Runs keyStoreWork, then continuation with its result on the job's thread. In the default
    // mode both run at once, here. With keyStoreInBackground the work runs on the library's key
    // store thread and the continuation later from the job's event loop, unless the job has been
    // destroyed by then. The work therefore touches neither the job nor this object, nor any
    // settings: it gets copies of what it needs.
    template <typename Result>
    void runKeyStoreWork(std::function<Result()> keyStoreWork, std::function<void(const Result &)> continuation)
    {
        if (!keyStoreInBackground) {
            continuation(keyStoreWork());
            return;
        }
        auto result = std::make_shared<Result>();
        runInBackground([result, keyStoreWork = std::move(keyStoreWork)] { *result = keyStoreWork(); },
                        [result, continuation = std::move(continuation)] { continuation(*result); });
    }

    Job *const q;
    Mode mode = Text;
    QByteArray data;
    Error error = NoError;
    QString errorString;
    const QString service;
    bool autoDelete = true;
    bool insecureFallback = false;
    QPointer<QSettings> settings;
    QString key;
    bool keyStoreInBackground;
    // Set by emitFinished() while finished() is emitted, for the destructor to mark.
    bool *destroyedDuringFinished = nullptr;

private:
    void runInBackground(std::function<void()> keyStoreWork, std::function<void()> continuation);

    // Made on the first run in the background; shared with the work in hand.
    std::shared_ptr<KeyStoreThread::Reply> reply;
};

class PANTRELLE_EXPORT ReadPasswordJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    ReadPasswordJobPrivate(const QString &service, ReadPasswordJob *q);
    ~ReadPasswordJobPrivate() override;

    void scheduledStart() override;

private Q_SLOTS:
    void kwalletOpenFinished(QDBusPendingCallWatcher *watcher) override;
    void kwalletEntryTypeFinished(QDBusPendingCallWatcher *watcher);
    void kwalletFinished(QDBusPendingCallWatcher *watcher) override;
};

class PANTRELLE_EXPORT WritePasswordJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    WritePasswordJobPrivate(const QString &service, WritePasswordJob *q);
    ~WritePasswordJobPrivate() override;

    void scheduledStart() override;

    bool envelopeForSmallData = false;
};

class PANTRELLE_EXPORT DeletePasswordJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    DeletePasswordJobPrivate(const QString &service, DeletePasswordJob *q);
    ~DeletePasswordJobPrivate() override;

    void scheduledStart() override;
};

class PANTRELLE_EXPORT ListPasswordsJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    ListPasswordsJobPrivate(const QString &service, ListPasswordsJob *q);
    ~ListPasswordsJobPrivate() override;

    void scheduledStart() override;

    QStringList keys;
    QStringList keyPairsWithoutData;
    QStringList dataWithoutKeyPair;
};

class PANTRELLE_EXPORT DeleteAllPasswordsJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    DeleteAllPasswordsJobPrivate(const QString &service, DeleteAllPasswordsJob *q);
    ~DeleteAllPasswordsJobPrivate() override;

    void scheduledStart() override;
};

} // namespace Pantrelle

#endif
