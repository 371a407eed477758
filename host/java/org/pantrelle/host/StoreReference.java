// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.security.InvalidKeyException;
import java.security.KeyStoreException;

/**
 * Where a key handed out by the store lives: its alias in its store. A key is usable only while
 * its alias holds an entry, and only as that entry's attributes allow at the time of use.
 */
record StoreReference(String alias, EntryStore store) {
    boolean isLive() {
        return store != null && store.contains(alias);
    }

    /** The entry's attributes now; a deleted entry throws. */
    KeyAttributes liveAttributes() throws InvalidKeyException {
        StoredEntry entry;
        try {
            entry = store == null ? null : store.read(alias);
        } catch (KeyStoreException e) {
            throw new InvalidKeyException(e.getMessage(), e);
        }
        if (entry == null) {
            throw new InvalidKeyException("the entry of this key was deleted from AndroidKeyStore");
        }
        return entry.attributes();
    }
}
