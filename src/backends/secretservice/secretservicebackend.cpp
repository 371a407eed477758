// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "secretservicebackend_p.h"

#include "job_p.h"
#include "secretservicetypes_p.h"

#include <QtCore/QPointer>
#include <QtCore/QThreadStorage>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace Pantrelle {

namespace {

// Each question to the bus daemon waits at most this long, so isAvailable() returns within
// twice that even from a bus that hangs.
constexpr int busQuestionMs = 3000;

QDBusMessage busDaemonCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

} // namespace

bool SecretServiceBackend::isAvailable() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage hasOwner = busDaemonCall(QStringLiteral("NameHasOwner"));
    hasOwner << SecretServiceNames::service();
    const QDBusMessage owned = bus.call(hasOwner, QDBus::Block, busQuestionMs);
    if (owned.type() == QDBusMessage::ReplyMessage && !owned.arguments().isEmpty() && owned.arguments().first().toBool())
        return true;
    // A service that the bus starts on the first call (a desktop's keyring usually is) counts too.
    const QDBusMessage activatable = bus.call(busDaemonCall(QStringLiteral("ListActivatableNames")), QDBus::Block,
                                              busQuestionMs);
    return activatable.type() == QDBusMessage::ReplyMessage && !activatable.arguments().isEmpty()
        && activatable.arguments().first().toStringList().contains(SecretServiceNames::service());
}

SecretServiceClient &SecretServiceBackend::threadClient()
{
    // QThreadStorage deletes a thread's client when the thread ends, on that thread, and the main
    // thread's with the application object.
    static QThreadStorage<SecretServiceClient *> clients;
    if (!clients.hasLocalData())
        clients.setLocalData(new SecretServiceClient);
    return *clients.localData();
}

Error SecretServiceBackend::errorOf(SecretServiceResult result)
{
    switch (result) {
    case SecretServiceResult::Success:
        return NoError;
    case SecretServiceResult::NotFound:
        return EntryNotFound;
    case SecretServiceResult::NoSessionBus:
    case SecretServiceResult::NoService:
        return NoBackendAvailable;
    case SecretServiceResult::DismissedByUser:
        return AccessDeniedByUser;
    case SecretServiceResult::Locked:
    case SecretServiceResult::PromptTimedOut:
    case SecretServiceResult::ServiceGone:
    case SecretServiceResult::TimedOut:
    case SecretServiceResult::NoSuchObject:
        return AccessError;
    case SecretServiceResult::UnsupportedName:
    case SecretServiceResult::Failed:
        break;
    }
    return OperationFailed;
}

SecretServiceClient::Callback SecretServiceBackend::whileJobLives(JobPrivate *job,
                                                                   std::function<void(const SecretServiceReply &reply)> onReply)
{
    // A job destroyed while its operation runs has left the queue already; its reply has no reader.
    return [alive = QPointer<Job>(job->q), onReply = std::move(onReply)](const SecretServiceReply &reply) {
        if (alive)
            onReply(reply);
    };
}

void SecretServiceBackend::finishWith(JobPrivate *job, const SecretServiceReply &reply)
{
    if (reply.result == SecretServiceResult::Success) {
        job->emitFinished();
        return;
    }
    job->emitFinishedWithError(errorOf(reply.result), reply.errorString);
}

const Backend &secretServiceBackend()
{
    // Constant-initialised, as every backend: no guard and no allocation on the way to each run.
    static constexpr SecretServiceBackend backend;
    return backend;
}

} // namespace Pantrelle
