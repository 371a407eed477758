// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.math.BigInteger;
import java.security.InvalidKeyException;
import java.security.Key;
import java.security.KeyFactory;
import java.security.KeyFactorySpi;
import java.security.NoSuchAlgorithmException;
import java.security.NoSuchProviderException;
import java.security.PrivateKey;
import java.security.ProviderException;
import java.security.PublicKey;
import java.security.interfaces.DSAParams;
import java.security.interfaces.DSAPrivateKey;
import java.security.interfaces.DSAPublicKey;
import java.security.spec.InvalidKeySpecException;
import java.security.spec.KeySpec;
import java.util.Arrays;
import java.util.Objects;

/**
 * KeyFactory "DSA" of "AndroidOpenSSL": the JDK's keys, whose parameters equal any DSAParams of
 * the same p, q and g, as the platform's OpenSSL keys' do (the JDK's DSAParameterSpec compares
 * by identity). Code that compares an imported key's parameters with its certificate's relies on it.
 */
public final class PlatformDsaKeyFactorySpi extends KeyFactorySpi {
    private final KeyFactory jdk;

    public PlatformDsaKeyFactorySpi() {
        try {
            jdk = KeyFactory.getInstance("DSA", "SUN");
        } catch (NoSuchAlgorithmException | NoSuchProviderException e) {
            throw new ProviderException("the JDK offers no DSA key factory", e);
        }
    }

    @Override
    protected PublicKey engineGeneratePublic(KeySpec keySpec) throws InvalidKeySpecException {
        return new PublicDsaKey((DSAPublicKey) jdk.generatePublic(keySpec));
    }

    @Override
    protected PrivateKey engineGeneratePrivate(KeySpec keySpec) throws InvalidKeySpecException {
        return new PrivateDsaKey((DSAPrivateKey) jdk.generatePrivate(keySpec));
    }

    @Override
    protected <T extends KeySpec> T engineGetKeySpec(Key key, Class<T> keySpec) throws InvalidKeySpecException {
        return jdk.getKeySpec(key, keySpec);
    }

    @Override
    protected Key engineTranslateKey(Key key) throws InvalidKeyException {
        Key translated = jdk.translateKey(key);
        return translated instanceof DSAPrivateKey privateKey ? new PrivateDsaKey(privateKey)
                : new PublicDsaKey((DSAPublicKey) translated);
    }

    /** p, q and g, equal to any DSAParams of the same three. */
    private static final class Params implements DSAParams {
        private final BigInteger p;
        private final BigInteger q;
        private final BigInteger g;

        Params(DSAParams params) {
            p = params.getP();
            q = params.getQ();
            g = params.getG();
        }

        @Override
        public BigInteger getP() {
            return p;
        }

        @Override
        public BigInteger getQ() {
            return q;
        }

        @Override
        public BigInteger getG() {
            return g;
        }

        @Override
        public boolean equals(Object other) {
            return other instanceof DSAParams params && p.equals(params.getP()) && q.equals(params.getQ())
                    && g.equals(params.getG());
        }

        @Override
        public int hashCode() {
            return Objects.hash(p, q, g);
        }
    }

    /** Keys compare by their encoding, as the JDK's do. */
    private abstract static class EncodedKey implements Key {
        private static final long serialVersionUID = 1L;

        @Override
        public final String getAlgorithm() {
            return "DSA";
        }

        @Override
        public final boolean equals(Object other) {
            return other instanceof Key key && Arrays.equals(getEncoded(), key.getEncoded());
        }

        @Override
        public final int hashCode() {
            return Arrays.hashCode(getEncoded());
        }
    }

    private static final class PrivateDsaKey extends EncodedKey implements DSAPrivateKey {
        private static final long serialVersionUID = 1L;
        private final transient DSAPrivateKey key;

        PrivateDsaKey(DSAPrivateKey key) {
            this.key = key;
        }

        @Override
        public BigInteger getX() {
            return key.getX();
        }

        @Override
        public DSAParams getParams() {
            return new Params(key.getParams());
        }

        @Override
        public String getFormat() {
            return key.getFormat();
        }

        @Override
        public byte[] getEncoded() {
            return key.getEncoded();
        }
    }

    private static final class PublicDsaKey extends EncodedKey implements DSAPublicKey {
        private static final long serialVersionUID = 1L;
        private final transient DSAPublicKey key;

        PublicDsaKey(DSAPublicKey key) {
            this.key = key;
        }

        @Override
        public BigInteger getY() {
            return key.getY();
        }

        @Override
        public DSAParams getParams() {
            return new Params(key.getParams());
        }

        @Override
        public String getFormat() {
            return key.getFormat();
        }

        @Override
        public byte[] getEncoded() {
            return key.getEncoded();
        }
    }
}
