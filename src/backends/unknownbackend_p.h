// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_UNKNOWNBACKEND_P_H
#define PANTRELLE_UNKNOWNBACKEND_P_H

#include "backends/backend_p.h"

#include <QtCore/QCoreApplication>

namespace Pantrelle {

// The store of a PANTRELLE_BACKEND that names none: every job fails with NoBackendAvailable and
// a message that quotes the value, since guessing a store would put secrets where the user did
// not ask for them.
class UnknownBackend final : public Backend
{
    Q_DECLARE_TR_FUNCTIONS(Pantrelle::UnknownBackend)
public:
    constexpr UnknownBackend() = default;

    bool isAvailable() const override;

    void readPassword(ReadPasswordJobPrivate *job) const override;
    void writePassword(WritePasswordJobPrivate *job) const override;
    void deletePassword(DeletePasswordJobPrivate *job) const override;
    void listPasswords(ListPasswordsJobPrivate *job) const override;
    void deleteAllPasswords(DeleteAllPasswordsJobPrivate *job) const override;
    void authenticateUser(AuthenticateUserJobPrivate *job) const override;
    void movePassword(MovePasswordJobPrivate *job) const override;
};

const Backend &unknownBackend();

} // namespace Pantrelle

#endif
