// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_KEYSTORERESULT_P_H
#define PANTRELLE_KEYSTORERESULT_P_H

#include "jobs/entrysecurity_p.h"

#include <pantrelle/keychain.h>

#include <QByteArray>
#include <QString>

namespace Pantrelle {

// What the key store part of a job's run hands to the part on the job's thread: the failure to
// report, or the bytes it made (a ciphertext, a plaintext).
struct KeyStoreResult
{
    Error error = NoError;
    QString errorString;
    QByteArray bytes;
    // A failure that a write or delete of another process, met halfway, would also cause.
    bool mayBeHalfwayChange = false;
    // What the key store enforces on the entry's key, for a read or write that succeeded.
    EntrySecurity security = EntrySecurity();
    // The bytes are a protected entry's payload, stored with its own "/type" value.
    bool protectedPayload = false;

    static KeyStoreResult failure(Error error, const QString &errorString)
    {
        return KeyStoreResult{error, errorString, QByteArray(), false, EntrySecurity(), false};
    }
    static KeyStoreResult success(const QByteArray &bytes = QByteArray(), const EntrySecurity &security = EntrySecurity())
    {
        return KeyStoreResult{NoError, QString(), bytes, false, security, false};
    }
};

} // namespace Pantrelle

#endif
