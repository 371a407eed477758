// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/readpasswordjob_p.h"
#include "secretservicebackend_p.h"

namespace Pantrelle {

void SecretServiceBackend::readPassword(ReadPasswordJobPrivate *d) const
{
    threadClient().lookup(d->service, d->key, whileJobLives(d, [d](const SecretServiceReply &reply) {
        // The device's message, so that an application tells a missing entry the same way on both.
        if (reply.result == SecretServiceResult::NotFound) {
            d->emitFinishedWithError(EntryNotFound, ReadPasswordJobPrivate::tr("Entry not found"));
            return;
        }
        if (reply.result == SecretServiceResult::Success) {
            // Not null, so that an empty secret reads back as empty data rather than none.
            d->data = reply.secret.isNull() ? QByteArray("") : reply.secret;
            d->mode = reply.isBinary ? JobPrivate::Binary : JobPrivate::Text;
        }
        finishWith(d, reply);
    }));
}

} // namespace Pantrelle
