// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/movepasswordjob_p.h"
#include "secretservicebackend_p.h"

namespace Pantrelle {

// The keyring guards every item alike, behind the user's login; it has nothing to move to.
void SecretServiceBackend::movePassword(MovePasswordJobPrivate *d) const
{
    d->emitFinishedWithError(ProtectionUnavailable,
                             MovePasswordJobPrivate::tr("The desktop keyring keeps no protected entries"));
}

} // namespace Pantrelle
