// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/deleteallpasswordsjob_p.h"
#include "secretservicebackend_p.h"

namespace Pantrelle {

void SecretServiceBackend::deleteAllPasswords(DeleteAllPasswordsJobPrivate *d) const
{
    threadClient().clear(d->service, whileJobLives(d, [d](const SecretServiceReply &reply) { finishWith(d, reply); }));
}

} // namespace Pantrelle
