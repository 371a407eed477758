// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/serviceentries_p.h"
#include "job_p.h"
#include "settings/plaintextstore_p.h"

#include <functional>
#include <memory>

namespace Pantrelle {

void ListPasswordsJobPrivate::scheduledStart()
{
    // One look at the service's entries. The first takes no lock: when it finds every entry
    // complete, the listing is what the settings held as they were read, because a write makes the
    // key pair before the data and a delete or clear removes the data before the pair, so no entry
    // that another process is writing or removing looks complete. An entry that looks half written
    // may be such an entry, so a look that finds one is taken again under a shared lock of every
    // entry of the settings, which waits for those jobs to end. The attempt owns itself through the
    // continuation that may run it a second time.
    using Attempt = std::function<void(const std::shared_ptr<ServiceEntriesLock> &)>;
    auto attempt = std::make_shared<Attempt>();
    *attempt = [this, self = std::weak_ptr<Attempt>(attempt)](const std::shared_ptr<ServiceEntriesLock> &lock) {
        runKeyStoreWork<ServiceKeyPairs>(
            [service = q->service()] { return findServiceKeyPairs(service); },
            [this, lock, again = self.lock()](const ServiceKeyPairs &keyPairs) {
                PlainTextStore store(q->service(), q->settings());
                ServiceEntries entries;
                const EntriesLookup lookup = matchWithSettings(keyPairs, store, &entries);
                const bool halfWritten = !entries.keyPairsWithoutData.isEmpty() || !entries.dataWithoutKeyPair.isEmpty();
                if (lookup == EntriesLookup::Found && halfWritten && !lock) {
                    (*again)(std::make_shared<ServiceEntriesLock>(q->service(), q->settings(), EntryLock::Shared));
                    return;
                }
                if (lock)
                    lock->release();
                if (lookup != EntriesLookup::Found) {
                    q->emitFinishedWithError(lookupError(lookup, store),
                                             lookupErrorString(lookup, store, tr("Could not open keystore"),
                                                               tr("Could not list the keystore's entries")));
                    return;
                }
                keys = entries.complete;
                keyPairsWithoutData = entries.keyPairsWithoutData;
                dataWithoutKeyPair = entries.dataWithoutKeyPair;
                q->emitFinished();
            });
    };
    (*attempt)(nullptr);
}

} // namespace Pantrelle
