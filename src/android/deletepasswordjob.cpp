// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/androidkeystore_p.h"
#include "android/entrylock_p.h"
#include "android/keyalias_p.h"
#include "job_p.h"
#include "settings/plaintextstore_p.h"

namespace Pantrelle {

void DeletePasswordJobPrivate::scheduledStart()
{
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid()) {
        q->emitFinishedWithError(AccessError, tr("Could not open keystore"));
        return;
    }

    // The settings go first: while the key pair remains, a failed removal leaves the entry readable.
    // No other process may change the entry until both are gone.
    PlainTextStore store(q->service(), q->settings());
    const QString alias = keyAlias(q->service(), q->key());
    const EntryLock lock(store.fileName(), alias, EntryLock::Exclusive);
    // QSettings removes only what it last read: an entry that another process wrote since must be
    // seen before it can be removed.
    store.refresh();
    const PlainTextStore::StoredValues removed = store.storedValues(q->key());
    store.remove(q->key());
    if (store.error() != NoError) {
        q->emitFinishedWithError(store.error(), store.errorString());
        return;
    }

    // A key store that fails after removing the pair has still removed it, and nothing is left
    // to read. A pair that stays gets its entry back, so that a failed delete changes nothing.
    if (!keyStore.deleteEntry(alias) && keyStore.containsAlias(alias)) {
        store.restore(q->key(), removed);
        q->emitFinishedWithError(OperationFailed, tr("Could not remove private key from keystore"));
        return;
    }
    q->emitFinished();
}

} // namespace Pantrelle
