// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/keystorefailure_p.h"

namespace Pantrelle {

namespace {

// Public error codes of android.security.KeyStoreException. Numbers rather than the Java
// constants: the class arrived with API 33 and ERROR_TOO_MANY_KEYS with API 37, and Android
// never renumbers them.
constexpr int userAuthenticationRequired = 2;
constexpr int tooManyKeys = 18;

} // namespace

KeyStoreFailure keyStoreFailureOf(const JavaException &exception)
{
    if (exception.isOrIsCausedBy("android.security.keystore.KeyPermanentlyInvalidatedException"))
        return KeyStoreFailure::KeyInvalidated;
    // A key for each use fails only when the operation ends, with the key store's error as the cause.
    if (exception.isOrIsCausedBy("android.security.keystore.UserNotAuthenticatedException")
        || exception.keyStoreErrorCode == userAuthenticationRequired)
        return KeyStoreFailure::UserNotAuthenticated;
    if (exception.isA("android.security.keystore.StrongBoxUnavailableException"))
        return KeyStoreFailure::StrongBoxUnavailable;
    if (exception.keyStoreErrorCode == tooManyKeys)
        return KeyStoreFailure::TooManyKeys;
    // From API 33 the key store says whether a failure passes; before, its ProviderException is
    // all there is, and a busy or restarting key store is what it mostly means.
    if (exception.hasKeyStoreException())
        return exception.transientFailure ? KeyStoreFailure::KeyStoreBusy : KeyStoreFailure::Other;
    if (exception.isA("java.security.ProviderException"))
        return KeyStoreFailure::KeyStoreBusy;
    return KeyStoreFailure::Other;
}

} // namespace Pantrelle
