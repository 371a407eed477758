// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_KEYSTOREFAILURE_P_H
#define PANTRELLE_KEYSTOREFAILURE_P_H

#include "backends/android/jni/javalang_p.h"

namespace Pantrelle {

// The failures of the key store that an application can do something about, told apart by the
// Java exception that the key store threw.
enum class KeyStoreFailure {
    Other,
    KeyInvalidated,
    UserNotAuthenticated,
    StrongBoxUnavailable,
    KeyStoreBusy,
    TooManyKeys
};

KeyStoreFailure keyStoreFailureOf(const JavaException &exception);

// The failure of the Java call that has just failed on this thread.
inline KeyStoreFailure lastKeyStoreFailure()
{
    return keyStoreFailureOf(java::lang::Object::lastException());
}

} // namespace Pantrelle

#endif
