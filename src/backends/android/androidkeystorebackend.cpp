// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystorebackend_p.h"

namespace Pantrelle {

// The key store is part of every Android release the library supports.
bool AndroidKeyStoreBackend::isAvailable() const
{
    return true;
}

// The ciphertexts live in settings, the service's own unless the job was given some.
bool AndroidKeyStoreBackend::keepsServiceSettings() const
{
    return true;
}

const Backend &androidKeyStoreBackend()
{
    // Constant-initialised: no guard and no allocation on the way to each run.
    static constexpr AndroidKeyStoreBackend backend;
    return backend;
}

} // namespace Pantrelle
