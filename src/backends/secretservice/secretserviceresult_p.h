// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SECRETSERVICERESULT_P_H
#define PANTRELLE_SECRETSERVICERESULT_P_H

#include <QByteArray>
#include <QString>
#include <QStringList>

class QDBusError;

namespace Pantrelle {

// How a Secret Service operation ended. Each kind is one thing a job can tell the application;
// the jobs turn them into the library's error codes.
enum class SecretServiceResult {
    Success,
    // lookup() or remove() found no item with the service and key.
    NotFound,
    // There is no session bus to connect to.
    NoSessionBus,
    // The session bus has no Secret Service on it.
    NoService,
    // The service went away (quit, crashed, restarted) during the operation.
    ServiceGone,
    // The service did not answer a call within the call time-out.
    TimedOut,
    // An object the operation used (collection, item, session) is gone.
    NoSuchObject,
    // The collection or item stays locked.
    Locked,
    // The user dismissed the service's prompt (or the service could not show one).
    DismissedByUser,
    // The prompt got no answer within the prompt time-out; it stays with the user.
    PromptTimedOut,
    // A service or key that no D-Bus string can hold (U+0000, a lone surrogate).
    UnsupportedName,
    // Anything else: an unexpected error or reply, a failure of the session's cipher.
    Failed
};

// What an operation hands back: the result, a translated message for a failure, and the data
// of lookup() (secret and mode) and list() (keys).
struct SecretServiceReply
{
    SecretServiceResult result = SecretServiceResult::Success;
    QString errorString;
    QByteArray secret;
    bool isBinary = false;
    QStringList keys;
};

// The kind of a D-Bus error reply. `serviceWasReached` says whether the service answered this
// client before: then its name missing from the bus means it went away. `timeLimitReached`
// says whether the call waited its whole time-out, which tells a time-out from a peer that
// disconnected (both come back as NoReply).
SecretServiceResult resultOfDBusError(const QDBusError &error, bool serviceWasReached, bool timeLimitReached);

} // namespace Pantrelle

#endif
