// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "secretserviceresult_p.h"

#include <QtDBus/QDBusError>

namespace Pantrelle {

SecretServiceResult resultOfDBusError(const QDBusError &error, bool serviceWasReached, bool timeLimitReached)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
        return serviceWasReached ? SecretServiceResult::ServiceGone : SecretServiceResult::NoService;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return timeLimitReached ? SecretServiceResult::TimedOut : SecretServiceResult::ServiceGone;
    case QDBusError::Disconnected:
        return SecretServiceResult::NoSessionBus;
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return SecretServiceResult::NoSuchObject;
    default:
        break;
    }
    const QString name = error.name();
    if (name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return serviceWasReached ? SecretServiceResult::ServiceGone : SecretServiceResult::NoService;
    if (name == QLatin1String("org.freedesktop.Secret.Error.IsLocked"))
        return SecretServiceResult::Locked;
    if (name == QLatin1String("org.freedesktop.Secret.Error.NoSuchObject"))
        return SecretServiceResult::NoSuchObject;
    // A session ends only with the connection or the service that holds it.
    if (name == QLatin1String("org.freedesktop.Secret.Error.NoSession"))
        return SecretServiceResult::ServiceGone;
    return SecretServiceResult::Failed;
}

} // namespace Pantrelle
