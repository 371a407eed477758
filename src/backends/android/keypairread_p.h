// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_KEYPAIRREAD_P_H
#define PANTRELLE_KEYPAIRREAD_P_H

#include "backends/android/keystoreresult_p.h"

#include <QByteArray>
#include <QString>

namespace Pantrelle {

// The key store part of a read of an entry without protections: the plaintext of payload,
// decrypted with the key pair of alias, and where the key store keeps the pair.
KeyStoreResult decryptForEntry(const QString &alias, const QByteArray &payload);

} // namespace Pantrelle

#endif
