// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.KeyStoreException;
import java.security.ProviderException;

/**
 * The key store's limit on the keys of one application: from Android 17, for applications that
 * target API 37, a new key beyond 50,000 is refused with KeyStoreException.ERROR_TOO_MANY_KEYS.
 * The host plays levels up to 36, which have no such limit, so a test switches it on to see what
 * an application that meets it sees. Off until a test changes it; reset() puts it back.
 */
public final class KeyLimit {
    /** KeyStoreException.ERROR_TOO_MANY_KEYS, which arrived with API 37. */
    static final int ERROR_TOO_MANY_KEYS = 18;

    private static volatile boolean reached;

    private KeyLimit() {
    }

    public static void reset() {
        reached = false;
    }

    /** The application holds as many keys as the key store allows: secret keys can no longer be made. */
    public static void setReached(boolean limitReached) {
        reached = limitReached;
    }

    static void requireRoom(String failure) {
        if (reached) {
            throw new ProviderException(failure, PlatformObjects.create(KeyStoreException.class,
                    new Class<?>[] {int.class, String.class, boolean.class, boolean.class}, ERROR_TOO_MANY_KEYS,
                    "Too many keys", false, false));
        }
    }
}
