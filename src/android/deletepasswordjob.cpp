// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/androidkeystore_p.h"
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

    // The key pair goes first: without it a payload left behind by a failed settings change can
    // no longer be decrypted by anyone.
    if (!keyStore.deleteEntry(keyAlias(q->service(), q->key()))) {
        q->emitFinishedWithError(OperationFailed, tr("Could not remove private key from keystore"));
        return;
    }

    PlainTextStore store(q->service(), q->settings());
    store.remove(q->key());
    if (store.error() != NoError) {
        q->emitFinishedWithError(store.error(), store.errorString());
        return;
    }
    q->emitFinished();
}

} // namespace Pantrelle
