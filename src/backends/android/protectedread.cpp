// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/protectedread_p.h"

#include "backends/android/androidkeystore_p.h"
#include "backends/android/protectedentry_p.h"
#include "backends/android/protectedkey_p.h"
#include "jobs/readpasswordjob_p.h"

namespace Pantrelle {

namespace {

// A failure that a write or delete of another process, met halfway, would also cause.
KeyStoreResult halfwayChangeFailure(Error error, const QString &errorString)
{
    KeyStoreResult failure = KeyStoreResult::failure(error, errorString);
    failure.mayBeHalfwayChange = true;
    return failure;
}

KeyStoreResult keyFailure(KeyStoreFailure failure)
{
    switch (failure) {
    case KeyStoreFailure::KeyInvalidated:
        return KeyStoreResult::failure(KeyInvalidated, ReadPasswordJobPrivate::tr(
                "The entry's key was invalidated by the key store; the entry must be deleted"));
    case KeyStoreFailure::UserNotAuthenticated:
        return KeyStoreResult::failure(UserNotAuthenticated, ReadPasswordJobPrivate::tr(
                "The entry's key needs the user to authenticate or the device to be unlocked"));
    case KeyStoreFailure::KeyStoreBusy:
        return KeyStoreResult::failure(KeyStoreBusy, ReadPasswordJobPrivate::tr("The keystore is busy; try again later"));
    case KeyStoreFailure::TooManyKeys:
    case KeyStoreFailure::StrongBoxUnavailable:
    case KeyStoreFailure::Other:
        break;
    }
    return halfwayChangeFailure(OperationFailed, ReadPasswordJobPrivate::tr("Could not decrypt data"));
}

} // namespace

KeyStoreResult decryptForProtectedEntry(const QString &alias, const QByteArray &payload)
{
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return KeyStoreResult::failure(AccessError, ReadPasswordJobPrivate::tr("Could not open keystore"));

    // Restored on a new device, the settings come back and the keys do not.
    const java::security::KeyStore::Entry entry =
        keyStore.getEntry(alias, java::security::KeyStore::ProtectionParameter(nullptr));
    if (!entry.isValid() || !isSecretKeyEntry(entry))
        return halfwayChangeFailure(AccessError,
                                    ReadPasswordJobPrivate::tr("Could not retrieve the entry's key from keystore"));
    const javax::crypto::SecretKey key(java::security::KeyStore::SecretKeyEntry(entry).getSecretKey());

    KeyStoreFailure failure = KeyStoreFailure::Other;
    const QByteArray plaintext = ProtectedEntry::open(key, alias, payload, &failure);
    if (plaintext.isNull())
        return keyFailure(failure);
    return KeyStoreResult::success(plaintext, protectedKeySecurity(key));
}

} // namespace Pantrelle
