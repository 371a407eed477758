// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import java.math.BigInteger;
import java.security.InvalidKeyException;
import java.security.PrivateKey;
import java.security.ProviderException;
import java.security.interfaces.DSAKey;
import java.security.interfaces.DSAParams;
import java.security.interfaces.DSAPrivateKey;
import java.security.interfaces.ECKey;
import java.security.interfaces.ECPrivateKey;
import java.security.interfaces.RSAKey;
import java.security.interfaces.RSAPrivateKey;
import java.security.spec.ECParameterSpec;

/**
 * A private key as the key store hands it out: it names its alias and never shows its secret
 * (getFormat() and getEncoded() are null), as the platform's keys do. Only this provider's
 * cipher can use it, and only while the alias still holds an entry: a key taken before
 * deleteEntry fails from then on.
 *
 * Up to API 22 the platform's keys are its OpenSSL keys: RSAPrivateKey, ECPrivateKey and
 * DSAPrivateKey, whose getters of the secret throw UnsupportedOperationException. From API 23
 * they are RSAKey and ECKey only. Which one a caller gets is decided when the key is handed out.
 */
public abstract class KeyStorePrivateKey implements PrivateKey {
    private static final long serialVersionUID = 1L;

    private final String alias;
    private final transient EntryStore store;
    private final transient PrivateKey material;
    private final transient KeyAttributes attributes;

    private KeyStorePrivateKey(String alias, EntryStore store, KeyAttributes attributes, PrivateKey material) {
        this.alias = alias;
        this.store = store;
        this.material = material;
        this.attributes = attributes;
    }

    /** The key of entry, a private key entry of store; RSA, EC or DSA. */
    static KeyStorePrivateKey of(StoredEntry entry, EntryStore store) {
        String alias = entry.alias();
        KeyAttributes attributes = entry.attributes();
        PrivateKey material = entry.privateKey();
        boolean openSslKeys = !ApiLevel.atLeast(23);
        if (material instanceof RSAKey rsa) {
            return openSslKeys ? new OpenSslRsa(alias, store, attributes, material, rsa.getModulus())
                    : new Rsa(alias, store, attributes, material, rsa.getModulus());
        }
        if (material instanceof ECKey ec) {
            return openSslKeys ? new OpenSslEc(alias, store, attributes, material, ec.getParams())
                    : new Ec(alias, store, attributes, material, ec.getParams());
        }
        if (material instanceof DSAKey dsa) {
            return openSslKeys ? new OpenSslDsa(alias, store, attributes, material, dsa.getParams())
                    : new Dsa(alias, store, attributes, material, dsa.getParams());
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
        return new StoreReference(alias, store).isLive();
    }

    /**
     * What the entry allows now. Only a restricted key can be ended by the device (a lock screen
     * removed, biometrics enrolled) after it was handed out; the others need no second reading.
     */
    final KeyAttributes liveAttributes() throws InvalidKeyException {
        return attributes.restricted() ? new StoreReference(alias, store).liveAttributes() : attributes;
    }

    /** Modulus only: the private exponent stays in the key store. */
    static class Rsa extends KeyStorePrivateKey implements RSAKey {
        private static final long serialVersionUID = 1L;
        private final BigInteger modulus;

        Rsa(String alias, EntryStore store, KeyAttributes attributes, PrivateKey material, BigInteger modulus) {
            super(alias, store, attributes, material);
            this.modulus = modulus;
        }

        @Override
        public BigInteger getModulus() {
            return modulus;
        }
    }

    static class Ec extends KeyStorePrivateKey implements ECKey {
        private static final long serialVersionUID = 1L;
        private final transient ECParameterSpec params;

        Ec(String alias, EntryStore store, KeyAttributes attributes, PrivateKey material,
                ECParameterSpec params) {
            super(alias, store, attributes, material);
            this.params = params;
        }

        @Override
        public ECParameterSpec getParams() {
            return params;
        }
    }

    static class Dsa extends KeyStorePrivateKey implements DSAKey {
        private static final long serialVersionUID = 1L;
        private final transient DSAParams params;

        Dsa(String alias, EntryStore store, KeyAttributes attributes, PrivateKey material, DSAParams params) {
            super(alias, store, attributes, material);
            this.params = params;
        }

        @Override
        public DSAParams getParams() {
            return params;
        }
    }

    /**
     * The secret exponent stays in the key store; asking for it throws UnsupportedOperationException,
     * as the platform's did. The JDK's own RSA cipher, offered this key before this provider's, is
     * given a ProviderException instead: its key factory turns that into InvalidKeyException, so
     * that choosing a provider moves on, and a caller whose key is dead learns so as from API 23.
     */
    static final class OpenSslRsa extends Rsa implements RSAPrivateKey {
        private static final long serialVersionUID = 1L;
        private static final StackWalker CALLERS = StackWalker.getInstance(StackWalker.Option.RETAIN_CLASS_REFERENCE);

        private OpenSslRsa(String alias, EntryStore store, KeyAttributes attributes,
                PrivateKey material, BigInteger modulus) {
            super(alias, store, attributes, material, modulus);
        }

        @Override
        public BigInteger getPrivateExponent() {
            if (CALLERS.getCallerClass().getName().startsWith("sun.security.rsa.")) {
                throw new ProviderException("private exponent cannot be extracted");
            }
            throw new UnsupportedOperationException("private exponent cannot be extracted");
        }
    }

    static final class OpenSslEc extends Ec implements ECPrivateKey {
        private static final long serialVersionUID = 1L;

        private OpenSslEc(String alias, EntryStore store, KeyAttributes attributes,
                PrivateKey material, ECParameterSpec params) {
            super(alias, store, attributes, material, params);
        }

        @Override
        public BigInteger getS() {
            throw new UnsupportedOperationException("private key value S cannot be extracted");
        }
    }

    static final class OpenSslDsa extends Dsa implements DSAPrivateKey {
        private static final long serialVersionUID = 1L;

        private OpenSslDsa(String alias, EntryStore store, KeyAttributes attributes,
                PrivateKey material, DSAParams params) {
            super(alias, store, attributes, material, params);
        }

        @Override
        public BigInteger getX() {
            throw new UnsupportedOperationException("private key value X cannot be extracted");
        }
    }
}
