// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.security.PrivateKey;
import java.security.cert.X509Certificate;
import java.util.Date;
import javax.crypto.SecretKey;

/**
 * One entry of the store: a private key with its certificate chain (the first certificate holds
 * the key's public half), a secret key alone (chain empty), or a trusted certificate alone. Keys
 * are the JDK's own objects; callers outside the store only ever see them wrapped, as a
 * KeyStorePrivateKey or KeyStoreSecretKey. The attributes say what the key may do.
 */
record StoredEntry(String alias, long creationMillis, PrivateKey privateKey, X509Certificate[] chain,
        SecretKey secretKey, KeyAttributes attributes) {
    StoredEntry {
        chain = chain.clone();
    }

    StoredEntry(String alias, long creationMillis, PrivateKey privateKey, X509Certificate[] chain) {
        this(alias, creationMillis, privateKey, chain, null, KeyAttributes.LEGACY);
    }

    @Override
    public X509Certificate[] chain() {
        return chain.clone();
    }

    StoredEntry withAttributes(KeyAttributes changed) {
        return new StoredEntry(alias, creationMillis, privateKey, chain, secretKey, changed);
    }

    boolean isPrivateKeyEntry() {
        return privateKey != null;
    }

    boolean isSecretKeyEntry() {
        return secretKey != null;
    }

    /** A private or a secret key, as KeyStore.isKeyEntry counts them. */
    boolean isKeyEntry() {
        return isPrivateKeyEntry() || isSecretKeyEntry();
    }

    boolean isCertificateEntry() {
        return !isKeyEntry();
    }

    /** The first certificate; null for a secret key, which has none. */
    X509Certificate certificate() {
        return chain.length == 0 ? null : chain[0];
    }

    Date creationDate() {
        return new Date(creationMillis);
    }
}
