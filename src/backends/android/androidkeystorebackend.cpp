// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystorebackend_p.h"

#include "job_p.h"
#include "settings/plaintextstore_p.h"

namespace Pantrelle {

// The key store is part of every Android release the library supports.
bool AndroidKeyStoreBackend::isAvailable() const
{
    return true;
}

// The ciphertexts live in the service's own settings unless the job was given some, and the
// service's name gives that file's path: a name from outside input must not choose where it is
// written. Refused before anything else, so no job kind makes a key pair, a file or a folder.
bool finishedForUnsafeService(JobPrivate *d)
{
    if (!PlainTextStore::refusesService(d->service, d->settings))
        return false;
    d->emitFinishedWithError(OperationFailed, PlainTextStore::serviceRefusal());
    return true;
}

const Backend &androidKeyStoreBackend()
{
    // Constant-initialised: no guard and no allocation on the way to each run.
    static constexpr AndroidKeyStoreBackend backend;
    return backend;
}

} // namespace Pantrelle
