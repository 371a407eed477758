// SPDX-FileCopyrightText: 2027 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/refusingbackend_p.h"

#include "jobs/authenticateuserjob_p.h"
#include "jobs/deleteallpasswordsjob_p.h"
#include "jobs/deletepasswordjob_p.h"
#include "jobs/listpasswordsjob_p.h"
#include "jobs/movepasswordjob_p.h"
#include "jobs/readpasswordjob_p.h"
#include "jobs/writepasswordjob_p.h"

namespace Pantrelle {

bool RefusingBackend::isAvailable() const
{
    return false;
}

void RefusingBackend::readPassword(ReadPasswordJobPrivate *job) const
{
    refuse(job);
}

void RefusingBackend::writePassword(WritePasswordJobPrivate *job) const
{
    refuse(job);
}

void RefusingBackend::deletePassword(DeletePasswordJobPrivate *job) const
{
    refuse(job);
}

void RefusingBackend::listPasswords(ListPasswordsJobPrivate *job) const
{
    refuse(job);
}

void RefusingBackend::deleteAllPasswords(DeleteAllPasswordsJobPrivate *job) const
{
    refuse(job);
}

void RefusingBackend::authenticateUser(AuthenticateUserJobPrivate *job) const
{
    refuse(job);
}

void RefusingBackend::movePassword(MovePasswordJobPrivate *job) const
{
    refuse(job);
}

} // namespace Pantrelle
