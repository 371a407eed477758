// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/unknownbackend_p.h"

#include "jobs/authenticateuserjob_p.h"
#include "jobs/deleteallpasswordsjob_p.h"
#include "jobs/deletepasswordjob_p.h"
#include "jobs/listpasswordsjob_p.h"
#include "jobs/movepasswordjob_p.h"
#include "jobs/readpasswordjob_p.h"
#include "jobs/writepasswordjob_p.h"

namespace Pantrelle {

namespace {

void refuse(JobPrivate *job)
{
    job->emitFinishedWithError(NoBackendAvailable,
                               UnknownBackend::tr("PANTRELLE_BACKEND=%1 names no secret store; use host or secretservice")
                                   .arg(qEnvironmentVariable("PANTRELLE_BACKEND")));
}

} // namespace

bool UnknownBackend::isAvailable() const
{
    return false;
}

void UnknownBackend::readPassword(ReadPasswordJobPrivate *job) const
{
    refuse(job);
}

void UnknownBackend::writePassword(WritePasswordJobPrivate *job) const
{
    refuse(job);
}

void UnknownBackend::deletePassword(DeletePasswordJobPrivate *job) const
{
    refuse(job);
}

void UnknownBackend::listPasswords(ListPasswordsJobPrivate *job) const
{
    refuse(job);
}

void UnknownBackend::deleteAllPasswords(DeleteAllPasswordsJobPrivate *job) const
{
    refuse(job);
}

void UnknownBackend::authenticateUser(AuthenticateUserJobPrivate *job) const
{
    refuse(job);
}

void UnknownBackend::movePassword(MovePasswordJobPrivate *job) const
{
    refuse(job);
}

const Backend &unknownBackend()
{
    static constexpr UnknownBackend backend;
    return backend;
}

} // namespace Pantrelle
