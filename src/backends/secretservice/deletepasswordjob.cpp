// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/deletepasswordjob_p.h"
#include "secretservicebackend_p.h"

namespace Pantrelle {

void SecretServiceBackend::deletePassword(DeletePasswordJobPrivate *d) const
{
    threadClient().remove(d->service, d->key, whileJobLives(d, [d](const SecretServiceReply &reply) {
        // As on a device, deleting an entry that is not there leaves what was asked for: none.
        if (reply.result == SecretServiceResult::NotFound) {
            d->emitFinished();
            return;
        }
        finishWith(d, reply);
    }));
}

} // namespace Pantrelle
