// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SECRETSERVICEBACKEND_P_H
#define PANTRELLE_SECRETSERVICEBACKEND_P_H

#include "backends/backend_p.h"
#include "secretserviceclient_p.h"

#include <pantrelle/keychain.h>

#include <functional>

namespace Pantrelle {

class JobPrivate;

// The jobs on a Linux desktop's keyring: one Secret Service item per entry, in the default
// collection, through the client of the job's thread. Nothing goes to the job's settings. Each
// operation is defined in the file named after its job.
//
// The client's operations are asynchronous already, so the background mode changes nothing
// here: every job runs on its own thread's event loop and ends the same way in both modes.
class SecretServiceBackend final : public Backend
{
public:
    constexpr SecretServiceBackend() = default;

    bool isAvailable() const override;

    void readPassword(ReadPasswordJobPrivate *job) const override;
    void writePassword(WritePasswordJobPrivate *job) const override;
    void deletePassword(DeletePasswordJobPrivate *job) const override;
    void listPasswords(ListPasswordsJobPrivate *job) const override;
    void deleteAllPasswords(DeleteAllPasswordsJobPrivate *job) const override;
    void authenticateUser(AuthenticateUserJobPrivate *job) const override;
    void movePassword(MovePasswordJobPrivate *job) const override;

    // The client of the calling thread, made on its first use there and destroyed when the
    // thread ends: opening a session costs a key agreement and several round trips.
    static SecretServiceClient &threadClient();
    // The library's code of an operation's result.
    static Error errorOf(SecretServiceResult result);
    // The callback of a job's operation: onReply with the reply while the job exists, nothing once
    // it is gone.
    static SecretServiceClient::Callback whileJobLives(JobPrivate *job,
                                                       std::function<void(const SecretServiceReply &reply)> onReply);
    // Ends the job's run: finished on success, else the reply's error and message.
    static void finishWith(JobPrivate *job, const SecretServiceReply &reply);
};

const Backend &secretServiceBackend();

} // namespace Pantrelle

#endif
