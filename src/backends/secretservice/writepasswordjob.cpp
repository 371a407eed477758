// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/writepasswordjob_p.h"
#include "secretservicebackend_p.h"

namespace Pantrelle {

void SecretServiceBackend::writePassword(WritePasswordJobPrivate *d) const
{
    // The same bound as on a device, so that an entry written here could be written there.
    if (d->refuseOversizedData())
        return;
    threadClient().store(d->service, d->key, d->data, d->mode == JobPrivate::Binary,
                         whileJobLives(d, [d](const SecretServiceReply &reply) { finishWith(d, reply); }));
}

} // namespace Pantrelle
