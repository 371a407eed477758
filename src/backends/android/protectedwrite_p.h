// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_PROTECTEDWRITE_P_H
#define PANTRELLE_PROTECTEDWRITE_P_H

#include "backends/android/jni/javaxcrypto_p.h"
#include "backends/android/keystorefailure_p.h"
#include "backends/android/keystoreresult_p.h"
#include "backends/android/protectedkey_p.h"

#include <QByteArray>
#include <QString>

namespace Pantrelle {

// The parts of a protected write that a move makes too, with the write's messages.

// The failure to report for protections that no key can have (user authentication without a
// validity, the biometric enrolment without user authentication), or success.
KeyStoreResult refusedProtectionRequest(Protections protections, int validitySeconds);

// The failure of a key store call on a protected key; otherwise is the message of any other.
KeyStoreResult protectedKeyFailure(KeyStoreFailure failure, const QString &otherwise);

// The failure of a generation that did not end with ProtectedKeyGeneration::Generated.
KeyStoreResult protectedKeyGenerationFailure(const ProtectedKeyGeneration &generation);

// The payload of data under secretKey, the protected key of alias, as its stored form has it.
KeyStoreResult sealUnderProtectedKey(const javax::crypto::SecretKey &secretKey, const QString &alias,
                                     const QByteArray &data, Protections madeWith);

} // namespace Pantrelle

#endif
