// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_PROTECTEDENTRY_P_H
#define PANTRELLE_PROTECTEDENTRY_P_H

#include "backends/android/jni/javaxcrypto_p.h"
#include "backends/android/keystorefailure_p.h"
#include "settings/datamode_p.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Pantrelle {

// The stored form of an entry kept under a protected key. Its "/type" value names the scheme
// and the data mode ("KeyStoreAesGcm:Text", "KeyStoreAesGcm:Binary"), so that every reader
// knows the entry's kind from the settings alone. Its "/data" value is the 12-byte nonce that the
// key store chose, then the AES-256-GCM ciphertext with its 16-byte tag, the key alias as
// additional data so that a payload copied to another entry does not decrypt there.
namespace ProtectedEntry {

constexpr int nonceSize = 12;
constexpr int tagSize = 16;

QString typeValue(DataMode mode);
// Whether a stored "/type" value is a protected entry's, and if so its mode.
bool isProtected(const QVariant &typeValue, DataMode *mode = nullptr);

// Null on failure, with *failure saying why.
QByteArray seal(const javax::crypto::SecretKey &key, const QString &alias, const QByteArray &data,
                KeyStoreFailure *failure);
// Null on failure, a damaged payload or one of another entry included (KeyStoreFailure::Other).
QByteArray open(const javax::crypto::SecretKey &key, const QString &alias, const QByteArray &payload,
                KeyStoreFailure *failure);

} // namespace ProtectedEntry
} // namespace Pantrelle

#endif
