// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_PROTECTEDKEY_P_H
#define PANTRELLE_PROTECTEDKEY_P_H

#include "backends/android/jni/javasecurity_p.h"
#include "backends/android/jni/javaxcrypto_p.h"
#include "backends/android/keystorefailure_p.h"
#include "jobs/entrysecurity_p.h"

#include <QString>

namespace Pantrelle {

// The key of a protected entry: AES-256 for GCM, made inside the key store with a
// KeyGenParameterSpec under the entry's alias, so that deleting the alias removes it as it
// removes an RSA key pair.
struct ProtectedKeyGeneration
{
    enum Outcome {
        Generated,
        // The device's API level lacks what was asked for.
        NeedsApi23,
        NeedsApi28,
        NeedsApi30,
        GeneratorUnavailable,
        Failed
    };
    Outcome outcome = Failed;
    // Why generation failed, for Failed.
    KeyStoreFailure failure = KeyStoreFailure::Other;
    javax::crypto::SecretKey key = javax::crypto::SecretKey(nullptr);
    // Made in the StrongBox, not in the trusted environment it falls back to.
    bool inStrongBox = false;
};

// protections is not empty; validitySeconds counts with UserAuthentication and is at least 1.
// StrongBox falls back to the trusted environment where the device has none.
ProtectedKeyGeneration generateProtectedKey(const QString &alias, Protections protections, int validitySeconds);

// Whether entry is a secret key's, the kind a protected entry has.
bool isSecretKeyEntry(const java::security::KeyStore::Entry &entry);

// What the key store says it enforces on a key of its own, from the key's KeyInfo; unknown where
// the device has no KeyInfo (below API 23). madeWith adds what KeyInfo cannot tell (an unlocked
// device, and the StrongBox before API 31) for the write that has just made the key.
EntrySecurity protectedKeySecurity(const javax::crypto::SecretKey &key, Protections madeWith = NoProtection);
// The same for an entry's RSA key pair; asks keyStore first whether it can tell, so that a device
// below API 23 logs no exception for every entry.
EntrySecurity keyPairSecurity(const java::security::KeyStore &keyStore, const java::security::PrivateKey &key);

} // namespace Pantrelle

#endif
