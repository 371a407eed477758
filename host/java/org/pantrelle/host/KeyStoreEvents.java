// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import java.security.KeyStoreException;

/** What happens to the store's entries when the device changes around them, level by level. */
final class KeyStoreEvents {
    enum Cause { LOCK_SCREEN_REMOVED, BIOMETRIC_ENROLMENT }

    private KeyStoreEvents() {
    }

    /**
     * Applies cause to every entry of the store at HostKeyStore.location(). Removing the lock
     * screen empties the whole store up to API 22; from 23 it deletes only the entries kept
     * encrypted with it (until 31, which ignores that request) and ends keys bound to
     * authentication. A new biometric enrolment ends keys that only a biometric unlocks and that
     * are invalidated by enrolment.
     */
    static void invalidate(Cause cause) throws KeyStoreException {
        if (cause == Cause.LOCK_SCREEN_REMOVED && !ApiLevel.atLeast(23)) {
            HostKeyStore.wipe();
            return;
        }
        EntryStore store = HostKeyStore.open(HostKeyStore.location());
        for (String alias : store.aliases()) {
            StoredEntry entry = store.read(alias);
            if (entry == null || !entry.isKeyEntry()) {
                continue;
            }
            KeyAttributes attributes = entry.attributes();
            if (cause == Cause.LOCK_SCREEN_REMOVED && attributes.encryptionRequired() && !ApiLevel.atLeast(31)) {
                store.delete(alias);
            } else if (ApiLevel.atLeast(23) && !attributes.invalidated() && endedBy(cause, attributes)) {
                store.store(entry.withAttributes(attributes.withInvalidated()));
            }
        }
    }

    private static boolean endedBy(Cause cause, KeyAttributes attributes) {
        return cause == Cause.LOCK_SCREEN_REMOVED ? attributes.userAuthenticationRequired()
                : attributes.endsWithBiometricEnrolment();
    }
}
