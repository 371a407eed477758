// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JOB_P_H
#define PANTRELLE_JOB_P_H

#include "settings/datamode_p.h"

#include <pantrelle/keychain.h>
#include <pantrelle/pantrelle_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QString>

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
    // The settings' data mode under the name the job classes have always used for it.
    using Mode = DataMode;
    static constexpr Mode Text = DataMode::Text;
    static constexpr Mode Binary = DataMode::Binary;

    JobPrivate(const QString &service, Job *q);
    ~JobPrivate() override;

    static QString modeToString(Mode mode);
    static Mode stringToMode(const QString &mode);

    // Runs the job's work; the library's own jobs hand it to currentBackend(). Every run ends
    // with exactly one emitFinished() or emitFinishedWithError(), as its last access to the job.
    virtual void scheduledStart() = 0;

    // The ends of a run, for the backend that does the job's work.
    void emitFinished() { q->emitFinished(); }
    void emitFinishedWithError(Error code, const QString &message) { q->emitFinishedWithError(code, message); }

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
    // The executor's entries for the job, waiting or running; changed under its lock, always on
    // the job's own thread.
    int executorEntries = 0;

    // The way back to the job's thread for work that ends on another thread (the key store
    // thread, Android's main thread): a continuation posted through it runs on the job's thread,
    // or not at all once the job has been destroyed. Made on first use.
    std::shared_ptr<KeyStoreThread::Reply> replyToJobThread();

private:
    void runInBackground(std::function<void()> keyStoreWork, std::function<void()> continuation);

    // Made on the first run in the background; shared with the work in hand.
    std::shared_ptr<KeyStoreThread::Reply> reply;
};

} // namespace Pantrelle

#endif
