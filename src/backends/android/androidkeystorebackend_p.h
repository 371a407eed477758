// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ANDROIDKEYSTOREBACKEND_P_H
#define PANTRELLE_ANDROIDKEYSTOREBACKEND_P_H

#include "backends/backend_p.h"

namespace Pantrelle {

// The jobs on the Android key store: a key pair per entry in the key store, the ciphertext and
// the data mode in the job's settings. Each operation is defined in the file named after its job.
class AndroidKeyStoreBackend final : public Backend
{
public:
    constexpr AndroidKeyStoreBackend() = default;

    bool isAvailable() const override;

    void readPassword(ReadPasswordJobPrivate *job) const override;
    void writePassword(WritePasswordJobPrivate *job) const override;
    void deletePassword(DeletePasswordJobPrivate *job) const override;
    void listPasswords(ListPasswordsJobPrivate *job) const override;
    void deleteAllPasswords(DeleteAllPasswordsJobPrivate *job) const override;
    void authenticateUser(AuthenticateUserJobPrivate *job) const override;
    void movePassword(MovePasswordJobPrivate *job) const override;
};

const Backend &androidKeyStoreBackend();

class JobPrivate;

// Ends d's run with an error and returns true when its service's own settings file would lie
// outside the configuration directory; every operation asks this first.
bool finishedForUnsafeService(JobPrivate *d);

} // namespace Pantrelle

#endif
