// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.security.KeyPair;
import java.security.PrivateKey;
import java.security.cert.X509Certificate;
import java.util.Date;

/** One key pair of the store: its private key and the self-signed certificate of its public key. */
record StoredEntry(String alias, long creationMillis, PrivateKey privateKey, X509Certificate certificate) {
    Date creationDate() {
        return new Date(creationMillis);
    }

    KeyPair keyPair() {
        return new KeyPair(certificate.getPublicKey(), privateKey);
    }
}
