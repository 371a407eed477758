// SPDX-FileCopyrightText: 2027 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_REFUSINGBACKEND_P_H
#define PANTRELLE_REFUSINGBACKEND_P_H

#include "backends/backend_p.h"

namespace Pantrelle {

class JobPrivate;

// A store that cannot be used at all: every job of every kind ends with the one error that says
// why, and touches nothing.
class RefusingBackend : public Backend
{
public:
    bool isAvailable() const override;

    void readPassword(ReadPasswordJobPrivate *job) const override;
    void writePassword(WritePasswordJobPrivate *job) const override;
    void deletePassword(DeletePasswordJobPrivate *job) const override;
    void listPasswords(ListPasswordsJobPrivate *job) const override;
    void deleteAllPasswords(DeleteAllPasswordsJobPrivate *job) const override;
    void authenticateUser(AuthenticateUserJobPrivate *job) const override;
    void movePassword(MovePasswordJobPrivate *job) const override;

protected:
    constexpr RefusingBackend() = default;
    ~RefusingBackend() = default;

    // Ends job with this store's error.
    virtual void refuse(JobPrivate *job) const = 0;
};

} // namespace Pantrelle

#endif
