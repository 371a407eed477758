// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystorebackend_p.h"
#include "backends/android/serviceentries_p.h"
#include "jobs/listpasswordsjob_p.h"
#include "settings/plaintextstore_p.h"

#include <functional>
#include <memory>

namespace Pantrelle {

void AndroidKeyStoreBackend::listPasswords(ListPasswordsJobPrivate *d) const
{
    if (finishedForUnsafeService(d))
        return;
    // One look at the service's entries. The first takes no lock: when it finds every entry
    // complete, the listing is what the settings held as they were read, because a write makes the
    // key pair before the data and a delete or clear removes the data before the pair, so no entry
    // that another process is writing or removing looks complete. An entry that looks half written
    // may be such an entry, so a look that finds one is taken again under a shared lock of every
    // entry of the settings, which waits for those jobs to end. The attempt owns itself through the
    // continuation that may run it a second time.
    using Attempt = std::function<void(const std::shared_ptr<ServiceEntriesLock> &)>;
    auto attempt = std::make_shared<Attempt>();
    *attempt = [d, self = std::weak_ptr<Attempt>(attempt)](const std::shared_ptr<ServiceEntriesLock> &lock) {
        d->runKeyStoreWork<ServiceKeyPairs>(
            [service = d->service] { return findServiceKeyPairs(service); },
            [d, lock, again = self.lock()](const ServiceKeyPairs &keyPairs) {
                PlainTextStore store(d->service, d->settings);
                ServiceEntries entries;
                const EntriesLookup lookup = matchWithSettings(keyPairs, store, &entries);
                const bool halfWritten = !entries.keyPairsWithoutData.isEmpty() || !entries.dataWithoutKeyPair.isEmpty();
                if (lookup == EntriesLookup::Found && halfWritten && !lock) {
                    (*again)(std::make_shared<ServiceEntriesLock>(d->service, d->settings, EntryLock::Shared));
                    return;
                }
                if (lock)
                    lock->release();
                if (lookup != EntriesLookup::Found) {
                    d->emitFinishedWithError(
                        lookupError(lookup, store),
                        lookupErrorString(lookup, store, ListPasswordsJobPrivate::tr("Could not open keystore"),
                                          ListPasswordsJobPrivate::tr("Could not list the keystore's entries")));
                    return;
                }
                d->keys = entries.complete;
                d->keyPairsWithoutData = entries.keyPairsWithoutData;
                d->dataWithoutKeyPair = entries.dataWithoutKeyPair;
                d->emitFinished();
            });
    };
    (*attempt)(nullptr);
}

} // namespace Pantrelle
