// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_PROTECTEDREAD_P_H
#define PANTRELLE_PROTECTEDREAD_P_H

#include "backends/android/keystoreresult_p.h"
#include "settings/plaintextstore_p.h"

#include <QByteArray>
#include <QString>

namespace Pantrelle {

// The key store part of a read of a protected entry: the plaintext of payload, decrypted with the
// entry's protected key, and what the key store enforces on that key.
KeyStoreResult decryptForProtectedEntry(const QString &alias, const QByteArray &payload);

} // namespace Pantrelle

#endif
