// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.math.BigInteger;
import java.security.InvalidKeyException;
import java.security.PrivateKey;
import java.security.interfaces.DSAKey;
import java.security.interfaces.DSAParams;
import java.security.interfaces.ECKey;
import java.security.interfaces.RSAKey;
import java.security.spec.ECParameterSpec;

/**
 * A private key as the key store hands it out: it names its alias and never shows its secret
 * (getFormat() and getEncoded() are null), as the platform's keys do. Only this provider's
 * cipher can use it, and only while the alias still holds an entry: a key taken before
 * deleteEntry fails from then on.
 */
public abstract class KeyStorePrivateKey implements PrivateKey {
    private static final long serialVersionUID = 1L;

    private final String alias;
    private final transient EntryStore store;
    private final transient PrivateKey material;

    private KeyStorePrivateKey(String alias, EntryStore store, PrivateKey material) {
        this.alias = alias;
        this.store = store;
        this.material = material;
    }

    /** The key of alias in store, whose secret is material; RSA, EC or DSA. */
    static KeyStorePrivateKey of(String alias, EntryStore store, PrivateKey material) {
        if (material instanceof RSAKey rsa) {
            return new Rsa(alias, store, material, rsa.getModulus());
        }
        if (material instanceof ECKey ec) {
            return new Ec(alias, store, material, ec.getParams());
        }
        if (material instanceof DSAKey dsa) {
            return new Dsa(alias, store, material, dsa.getParams());
        }
        throw new IllegalArgumentException("AndroidKeyStore holds no " + material.getAlgorithm() + " keys");
    }

    public final String alias() {
        return alias;
    }

    @Override
    public final String getAlgorithm() {
        return material.getAlgorithm();
    }

    @Override
    public final String getFormat() {
        return null;
    }

    @Override
    public final byte[] getEncoded() {
        return null;
    }

    @Override
    public String toString() {
        return "AndroidKeyStore " + getAlgorithm() + " private key of alias " + alias;
    }

    /** The secret, for this provider's own operations; fails once the alias holds no entry. */
    final PrivateKey liveMaterial() throws InvalidKeyException {
        if (!isLive()) {
            throw new InvalidKeyException("the entry of this key was deleted from AndroidKeyStore");
        }
        return material;
    }

    final boolean isLive() {
        return store != null && store.contains(alias);
    }

    /** Modulus only: the private exponent stays in the key store. */
    static final class Rsa extends KeyStorePrivateKey implements RSAKey {
        private static final long serialVersionUID = 1L;
        private final BigInteger modulus;

        private Rsa(String alias, EntryStore store, PrivateKey material, BigInteger modulus) {
            super(alias, store, material);
            this.modulus = modulus;
        }

        @Override
        public BigInteger getModulus() {
            return modulus;
        }
    }

    static final class Ec extends KeyStorePrivateKey implements ECKey {
        private static final long serialVersionUID = 1L;
        private final transient ECParameterSpec params;

        private Ec(String alias, EntryStore store, PrivateKey material, ECParameterSpec params) {
            super(alias, store, material);
            this.params = params;
        }

        @Override
        public ECParameterSpec getParams() {
            return params;
        }
    }

    static final class Dsa extends KeyStorePrivateKey implements DSAKey {
        private static final long serialVersionUID = 1L;
        private final transient DSAParams params;

        private Dsa(String alias, EntryStore store, PrivateKey material, DSAParams params) {
            super(alias, store, material);
            this.params = params;
        }

        @Override
        public DSAParams getParams() {
            return params;
        }
    }
}
