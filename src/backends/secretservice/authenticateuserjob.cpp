// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/authenticateuserjob_p.h"
#include "secretservicebackend_p.h"

namespace Pantrelle {

// The keyring binds no entry to a validity after an authentication: it shows its own unlock
// prompt when a job needs the collection, so there is nothing for this job to confirm.
void SecretServiceBackend::authenticateUser(AuthenticateUserJobPrivate *d) const
{
    d->emitFinishedWithError(ProtectionUnavailable,
                             AuthenticateUserJobPrivate::tr("The desktop keyring has no device credential to confirm: "
                                                            "it asks to be unlocked itself when an entry needs it"));
}

} // namespace Pantrelle
