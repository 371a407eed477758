// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.security.PrivateKey;
import java.security.cert.X509Certificate;
import java.util.Date;

/**
 * One entry of the store: a private key with its certificate chain (the first certificate holds
 * the key's public half), or a trusted certificate alone, with privateKey null. The key is the
 * JDK's own object; callers outside the store only ever see it wrapped as a KeyStorePrivateKey.
 */
record StoredEntry(String alias, long creationMillis, PrivateKey privateKey, X509Certificate[] chain) {
    StoredEntry {
        chain = chain.clone();
    }

    @Override
    public X509Certificate[] chain() {
        return chain.clone();
    }

    boolean isKeyEntry() {
        return privateKey != null;
    }

    X509Certificate certificate() {
        return chain[0];
    }

    Date creationDate() {
        return new Date(creationMillis);
    }
}
