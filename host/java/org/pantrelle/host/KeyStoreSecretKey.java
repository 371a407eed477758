// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.security.InvalidKeyException;
import javax.crypto.SecretKey;

/**
 * A secret key of the store (API 23 on): a handle that names its alias; the key itself never
 * leaves the store (getFormat() and getEncoded() are null), as on a device. Only this provider's
 * ciphers can use it, and only while its alias holds an entry.
 */
public final class KeyStoreSecretKey implements SecretKey {
    private static final long serialVersionUID = 1L;

    private final String alias;
    private final String algorithm;
    private final transient EntryStore store;
    private final transient SecretKey material;

    KeyStoreSecretKey(String alias, EntryStore store, SecretKey material) {
        this.alias = alias;
        this.algorithm = material.getAlgorithm();
        this.store = store;
        this.material = material;
    }

    public String alias() {
        return alias;
    }

    @Override
    public String getAlgorithm() {
        return algorithm;
    }

    @Override
    public String getFormat() {
        return null;
    }

    @Override
    public byte[] getEncoded() {
        return null;
    }

    @Override
    public String toString() {
        return "AndroidKeyStore " + algorithm + " secret key of alias " + alias;
    }

    SecretKey liveMaterial() throws InvalidKeyException {
        if (!reference().isLive()) {
            throw new InvalidKeyException("the entry of this key was deleted from AndroidKeyStore");
        }
        return material;
    }

    KeyAttributes liveAttributes() throws InvalidKeyException {
        return reference().liveAttributes();
    }

    boolean isLive() {
        return reference().isLive();
    }

    private StoreReference reference() {
        return new StoreReference(alias, store);
    }
}
