// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/keyalias_p.h"
#include "android/serviceentries_p.h"
#include "job_p.h"
#include "settings/plaintextstore_p.h"
#include "settings/settingskey_p.h"

namespace Pantrelle {

void DeleteAllPasswordsJobPrivate::scheduledStart()
{
    java::security::KeyStore keyStore(nullptr);
    PlainTextStore store(q->service(), q->settings());
    ServiceEntries entries;
    const EntriesLookup lookup = findServiceEntries(q->service(), store, &keyStore, &entries);
    if (lookup != EntriesLookup::Found) {
        q->emitFinishedWithError(lookupError(lookup, store), lookupErrorString(this, lookup, store));
        return;
    }

    Error firstError = NoError;
    QString firstErrorString;
    QStringList removedKeys;
    for (const QString &key : qAsConst(entries.complete)) {
        // As in a single delete the key pair goes first; an entry whose pair stays keeps its data,
        // so that it stays complete and listable.
        if (keyStore.deleteEntry(keyAlias(q->service(), key))) {
            removedKeys.append(normalizedSettingsKey(key));
        } else if (firstError == NoError) {
            firstError = OperationFailed;
            firstErrorString = tr("Could not remove private key from keystore");
        }
    }
    // The service's own settings hold nothing of another service's, so data that no key pair can
    // decrypt any more is the service's own and goes too.
    if (!q->settings())
        removedKeys += entries.dataWithoutKeyPair;

    store.removeEntries(removedKeys);
    if (firstError == NoError && store.error() != NoError) {
        firstError = store.error();
        firstErrorString = store.errorString();
    }
    if (firstError != NoError) {
        q->emitFinishedWithError(firstError, firstErrorString);
        return;
    }
    q->emitFinished();
}

} // namespace Pantrelle
