// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystore_p.h"
#include "backends/android/entrylock_p.h"
#include "backends/android/keyalias_p.h"
#include "backends/android/keystoreresult_p.h"
#include "job_p.h"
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
// read; only a pair that stays is a failure.
KeyStoreResult removeKeyPair(const java::security::KeyStore &keyStore, const QString &alias)
{
    if (!keyStore.deleteEntry(alias) && keyStore.containsAlias(alias))
        return KeyStoreResult::failure(OperationFailed,
                                       DeletePasswordJobPrivate::tr("Could not remove private key from keystore"));
    return KeyStoreResult::success();
}

} // namespace

void DeletePasswordJobPrivate::scheduledStart()
{
    runKeyStoreWork<OpenedKeyStore>(openForDelete, [this](const OpenedKeyStore &opened) {
        if (opened.result.error != NoError) {
            q->emitFinishedWithError(opened.result.error, opened.result.errorString);
            return;
        }

        // The settings go first: while the key pair remains, a failed removal leaves the entry readable.
        // No other process may change the entry until both are gone.
        PlainTextStore::StoredValues removed;
        std::shared_ptr<EntryLock> lock;
        {
            PlainTextStore store(q->service(), q->settings());
            lock = std::make_shared<EntryLock>(store.fileName(), keyAlias(q->service(), q->key()),
                                               EntryLock::Exclusive);
            // QSettings removes only what it last read: an entry that another process wrote since
            // must be seen before it can be removed.
            store.refresh();
            removed = store.storedValues(q->key());
            store.remove(q->key());
            if (store.error() != NoError) {
                lock->release();
                q->emitFinishedWithError(store.error(), store.errorString());
                return;
            }
        }

        // A pair that stays gets its entry back, so that a failed delete changes nothing.
        runKeyStoreWork<KeyStoreResult>(
            [keyStore = opened.keyStore, alias = keyAlias(q->service(), q->key())] {
                return removeKeyPair(keyStore, alias);
            },
            [this, removed, lock](const KeyStoreResult &removal) {
                if (removal.error != NoError)
                    PlainTextStore(q->service(), q->settings()).restore(q->key(), removed);
                lock->release();
                if (removal.error != NoError) {
                    q->emitFinishedWithError(removal.error, removal.errorString);
                    return;
                }
                q->emitFinished();
            });
    });
}

} // namespace Pantrelle
