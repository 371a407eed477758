// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/serviceentries_p.h"
#include "job_p.h"
#include "settings/plaintextstore_p.h"

namespace Pantrelle {

void ListPasswordsJobPrivate::scheduledStart()
{
    runKeyStoreWork<ServiceKeyPairs>(
        [service = q->service()] { return findServiceKeyPairs(service); },
        [this](const ServiceKeyPairs &keyPairs) {
            PlainTextStore store(q->service(), q->settings());
            ServiceEntries entries;
            const EntriesLookup lookup = matchWithSettings(keyPairs, store, &entries);
            if (lookup != EntriesLookup::Found) {
                q->emitFinishedWithError(lookupError(lookup, store), lookupErrorString(this, lookup, store));
                return;
            }
            keys = entries.complete;
            keyPairsWithoutData = entries.keyPairsWithoutData;
            dataWithoutKeyPair = entries.dataWithoutKeyPair;
            q->emitFinished();
        });
}

} // namespace Pantrelle
