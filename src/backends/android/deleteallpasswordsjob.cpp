// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystorebackend_p.h"
#include "backends/android/keyalias_p.h"
#include "backends/android/serviceentries_p.h"
#include "backends/android/stagingalias_p.h"
#include "jobs/deleteallpasswordsjob_p.h"
#include "settings/plaintextstore_p.h"
#include "settings/settingskey_p.h"

#include <memory>

namespace Pantrelle {

namespace {

using RemovedEntries = QList<QPair<QString, PlainTextStore::StoredValues>>;

// The entries among removed whose key pairs stay in the key store, by settings key: those the
// key store failed to delete. Touches no settings.
RemovedEntries removeKeyPairs(const java::security::KeyStore &keyStore, const QString &service,
                              const RemovedEntries &removed)
{
    RemovedEntries kept;
    for (const auto &entry : removed) {
        const QString alias = keyAlias(service, entry.first);
        if ((!keyStore.deleteEntry(alias) && keyStore.containsAlias(alias))
            || !removeStagingKey(keyStore, stagingAlias(service, entry.first)))
            kept.append(qMakePair(normalizedSettingsKey(entry.first), entry.second));
    }
    return kept;
}

} // namespace

void AndroidKeyStoreBackend::deleteAllPasswords(DeleteAllPasswordsJobPrivate *d) const
{
    if (finishedForUnsafeService(d))
        return;
    // From the walk of the key pairs to the last key pair removed no other process may make or
    // remove an entry: a pair made after the walk, or data written after the settings were read,
    // would outlive the clear, and a pair removed under data written meanwhile would leave that
    // data without a key.
    auto lock = std::make_shared<ServiceEntriesLock>(d->service, d->settings, EntryLock::Exclusive);
    d->runKeyStoreWork<ServiceKeyPairs>(
        [service = d->service] { return findServiceKeyPairs(service); },
        [d, lock](const ServiceKeyPairs &keyPairs) {
            RemovedEntries removedEntries;
            {
                PlainTextStore store(d->service, d->settings);
                ServiceEntries entries;
                const EntriesLookup lookup = matchWithSettings(keyPairs, store, &entries);
                if (lookup != EntriesLookup::Found) {
                    lock->release();
                    d->emitFinishedWithError(
                        lookupError(lookup, store),
                        lookupErrorString(lookup, store, DeleteAllPasswordsJobPrivate::tr("Could not open keystore"),
                                          DeleteAllPasswordsJobPrivate::tr("Could not list the keystore's entries")));
                    return;
                }

                // As in a single delete the settings go first, in one save for every entry: while
                // the key pairs remain, a failed save leaves every entry readable.
                QStringList removedKeys;
                for (const QString &key : qAsConst(entries.complete)) {
                    const QString settingsKey = normalizedSettingsKey(key);
                    removedEntries.append(qMakePair(key, store.storedValues(settingsKey)));
                    removedKeys.append(settingsKey);
                }
                // The service's own settings hold nothing of another service's, so data that no key
                // pair can decrypt any more is the service's own and goes too.
                if (!d->settings)
                    removedKeys += entries.dataWithoutKeyPair;
                store.removeEntries(removedKeys);
                if (store.error() != NoError) {
                    lock->release();
                    d->emitFinishedWithError(store.error(), store.errorString());
                    return;
                }
            }

            // A pair that stays gets its entry back, so that it is still complete and listed; the
            // others go on regardless, and the first failure is the one reported.
            d->runKeyStoreWork<RemovedEntries>(
                [keyStore = keyPairs.keyStore, service = d->service, removedEntries] {
                    return removeKeyPairs(keyStore, service, removedEntries);
                },
                [d, lock](const RemovedEntries &keptEntries) {
                    if (!keptEntries.isEmpty())
                        PlainTextStore(d->service, d->settings).restoreEntries(keptEntries);
                    lock->release();
                    if (!keptEntries.isEmpty()) {
                        d->emitFinishedWithError(OperationFailed, DeleteAllPasswordsJobPrivate::tr(
                                                                      "Could not remove private key from keystore"));
                        return;
                    }
                    d->emitFinished();
                });
        });
}

} // namespace Pantrelle
