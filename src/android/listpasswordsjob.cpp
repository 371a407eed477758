// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/androidkeystore_p.h"
#include "android/serviceentries_p.h"
#include "job_p.h"
#include "settings/plaintextstore_p.h"

namespace Pantrelle {

void ListPasswordsJobPrivate::scheduledStart()
{
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid()) {
        q->emitFinishedWithError(AccessError, tr("Could not open keystore"));
        return;
    }

    PlainTextStore store(q->service(), q->settings());
    ServiceEntries entries;
    switch (findServiceEntries(keyStore, q->service(), store, &entries)) {
    case EntriesLookup::Found:
        break;
    case EntriesLookup::KeyStoreUnlisted:
        q->emitFinishedWithError(AccessError, tr("Could not list the keystore's entries"));
        return;
    case EntriesLookup::SettingsUnreadable:
        q->emitFinishedWithError(store.error(), store.errorString());
        return;
    }

    keys = entries.complete;
    keyPairsWithoutData = entries.keyPairsWithoutData;
    dataWithoutKeyPair = entries.dataWithoutKeyPair;
    q->emitFinished();
}

} // namespace Pantrelle
