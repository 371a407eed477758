// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/listpasswordsjob_p.h"
#include "secretservicebackend_p.h"

namespace Pantrelle {

void SecretServiceBackend::listPasswords(ListPasswordsJobPrivate *d) const
{
    threadClient().list(d->service, whileJobLives(d, [d](const SecretServiceReply &reply) {
        // An item is a whole entry: the keyring has no half-written ones to report.
        if (reply.result == SecretServiceResult::Success) {
            d->keys = reply.keys;
            d->keyPairsWithoutData.clear();
            d->dataWithoutKeyPair.clear();
        }
        finishWith(d, reply);
    }));
}

} // namespace Pantrelle
