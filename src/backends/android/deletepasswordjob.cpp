// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystorebackend_p.h"
#include "backends/android/androidkeystore_p.h"
#include "backends/android/entrylock_p.h"
#include "backends/android/keyalias_p.h"
#include "backends/android/keystoreresult_p.h"
#include "backends/android/stagingalias_p.h"
#include "jobs/deletepasswordjob_p.h"
#include "settings/plaintextstore_p.h"

#include <memory>

namespace Pantrelle {

namespace {

// The key store as the first part of a delete opened it, for the second part to remove the pair.
struct OpenedKeyStore
{
    java::security::KeyStore keyStore{nullptr};
    KeyStoreResult result;
};

OpenedKeyStore openForDelete()
{
    OpenedKeyStore opened{openAndroidKeyStore(), KeyStoreResult::success()};
    if (!opened.keyStore.isValid())
        opened.result = KeyStoreResult::failure(AccessError, DeletePasswordJobPrivate::tr("Could not open keystore"));
    return opened;
}

// A key store that fails after removing the pair has still removed it, and nothing is left to
// read; only a pair that stays is a failure. The key that a move left aside goes too.
KeyStoreResult removeKeyPair(const java::security::KeyStore &keyStore, const QString &alias,
                             const QString &stagingAlias)
{
    if ((!keyStore.deleteEntry(alias) && keyStore.containsAlias(alias)) || !removeStagingKey(keyStore, stagingAlias))
        return KeyStoreResult::failure(OperationFailed,
                                       DeletePasswordJobPrivate::tr("Could not remove private key from keystore"));
    return KeyStoreResult::success();
}

} // namespace

void AndroidKeyStoreBackend::deletePassword(DeletePasswordJobPrivate *d) const
{
    if (finishedForUnsafeService(d))
        return;
    d->runKeyStoreWork<OpenedKeyStore>(openForDelete, [d](const OpenedKeyStore &opened) {
        if (opened.result.error != NoError) {
            d->emitFinishedWithError(opened.result.error, opened.result.errorString);
            return;
        }

        // The settings go first: while the key pair remains, a failed removal leaves the entry readable.
        // No other process may change the entry until both are gone.
        PlainTextStore::StoredValues removed;
        std::shared_ptr<EntryLock> lock;
        {
            PlainTextStore store(d->service, d->settings);
            lock = std::make_shared<EntryLock>(store.fileName(), keyAlias(d->service, d->key),
                                               EntryLock::Exclusive);
            // QSettings removes only what it last read: an entry that another process wrote since
            // must be seen before it can be removed.
            store.refresh();
            removed = store.storedValues(d->key);
            {
                const EntryLock::SaveTurn saveTurn(*lock);
                store.remove(d->key);
            }
            if (store.error() != NoError) {
                lock->release();
                d->emitFinishedWithError(store.error(), store.errorString());
                return;
            }
        }

        // A pair that stays gets its entry back, so that a failed delete changes nothing.
        d->runKeyStoreWork<KeyStoreResult>(
            [keyStore = opened.keyStore, alias = keyAlias(d->service, d->key),
             staging = stagingAlias(d->service, d->key)] { return removeKeyPair(keyStore, alias, staging); },
            [d, removed, lock](const KeyStoreResult &removal) {
                if (removal.error != NoError) {
                    const EntryLock::SaveTurn saveTurn(*lock);
                    PlainTextStore(d->service, d->settings).restore(d->key, removed);
                }
                lock->release();
                if (removal.error != NoError) {
                    d->emitFinishedWithError(removal.error, removal.errorString);
                    return;
                }
                d->emitFinished();
            });
    });
}

} // namespace Pantrelle
