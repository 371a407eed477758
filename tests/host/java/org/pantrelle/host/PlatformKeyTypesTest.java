// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import java.security.Key;
import java.security.KeyFactory;
import java.security.KeyPair;
import java.security.KeyPairGenerator;
import java.security.KeyStore;
import java.security.KeyStoreException;
import java.security.PrivateKey;
import java.security.PublicKey;
import java.security.Signature;
import java.security.cert.X509Certificate;
import java.security.interfaces.DSAKey;
import java.security.interfaces.DSAParams;
import java.security.interfaces.DSAPrivateKey;
import java.security.interfaces.ECKey;
import java.security.interfaces.ECPrivateKey;
import java.security.interfaces.RSAKey;
import java.security.interfaces.RSAPrivateKey;
import java.security.interfaces.RSAPublicKey;
import java.security.spec.PKCS8EncodedKeySpec;
import java.security.spec.X509EncodedKeySpec;
import java.util.ArrayList;
import java.util.Collection;
import java.util.List;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/**
 * The private keys the store hands out, level by level: up to API 22 the platform's OpenSSL keys
 * (RSAPrivateKey, ECPrivateKey, DSAPrivateKey, whose secret getters throw), from 23 RSAKey and
 * ECKey only, and no DSA.
 */
@RunWith(Parameterized.class)
public class PlatformKeyTypesTest extends KeyStoreFixture {
    @Parameterized.Parameters(name = "{0} at API {1}")
    public static Collection<Object[]> runs() {
        return storesAtLevels(18, 22, 23, 31);
    }

    /** Every way out of the store, for a generated and an imported RSA pair. */
    @Test
    public void rsaPrivateKeys() throws Exception {
        KeyStore keyStore = loadedKeyStore();
        KeyPair generated = generate("generated");
        KeyPair outside = outsidePair("RSA");
        keyStore.setKeyEntry("imported", outside.getPrivate(), null,
                new X509Certificate[] {selfSigned(outside, "CN=Imported")});

        List<Object[]> rows = new ArrayList<>();
        rows.add(new Object[] {"generateKeyPair", generated.getPrivate(), "generated"});
        for (String alias : new String[] {"generated", "imported"}) {
            rows.add(new Object[] {alias + " getKey", loadedKeyStore().getKey(alias, null), alias});
            rows.add(new Object[] {alias + " getEntry",
                ((KeyStore.PrivateKeyEntry) loadedKeyStore().getEntry(alias, null)).getPrivateKey(), alias});
        }
        for (Object[] row : rows) {
            String name = (String) row[0];
            Key key = (Key) row[1];
            RSAPublicKey publicKey = (RSAPublicKey) loadedKeyStore().getCertificate((String) row[2]).getPublicKey();
            assertTrue(name, key instanceof RSAKey);
            assertEquals(name, publicKey.getModulus(), ((RSAKey) key).getModulus());
            assertNull(name, key.getEncoded());
            assertNull(name, key.getFormat());
            assertEquals(name, level <= 22, key instanceof RSAPrivateKey);
            if (key instanceof RSAPrivateKey rsaPrivate) {
                UnsupportedOperationException refused =
                        assertThrows(name, UnsupportedOperationException.class, rsaPrivate::getPrivateExponent);
                assertEquals(name, "private exponent cannot be extracted", refused.getMessage());
            }
        }
    }

    /** An imported EC key gives back its curve, and up to API 22 is an ECPrivateKey. */
    @Test
    public void ecPrivateKeys() throws Exception {
        KeyPair outside = outsidePair("EC");
        loadedKeyStore().setKeyEntry("ec", outside.getPrivate(), null,
                new X509Certificate[] {selfSigned(outside, "CN=EC")});
        Key key = loadedKeyStore().getKey("ec", null);
        assertTrue(key instanceof ECKey);
        assertEquals(((ECKey) outside.getPrivate()).getParams().getCurve(), ((ECKey) key).getParams().getCurve());
        assertEquals(level <= 22, key instanceof ECPrivateKey);
        if (key instanceof ECPrivateKey ecPrivate) {
            assertThrows(UnsupportedOperationException.class, ecPrivate::getS);
        }
    }

    /** Up to API 22 an imported DSA key comes back as a DSAPrivateKey with its parameters; 23 takes none. */
    @Test
    public void dsaPrivateKeys() throws Exception {
        KeyPair outside = outsidePair("DSA");
        X509Certificate[] chain = {selfSigned(outside, "CN=DSA")};
        KeyStore keyStore = loadedKeyStore();
        if (level >= 23) {
            KeyStoreException refused = assertThrows(KeyStoreException.class,
                    () -> keyStore.setEntry("dsa", new KeyStore.PrivateKeyEntry(outside.getPrivate(), chain), null));
            assertEquals("Unsupported key algorithm: DSA", refused.getMessage());
            assertFalse(keyStore.containsAlias("dsa"));
            return;
        }
        keyStore.setEntry("dsa", new KeyStore.PrivateKeyEntry(outside.getPrivate(), chain), null);
        KeyStore.PrivateKeyEntry entry = (KeyStore.PrivateKeyEntry) loadedKeyStore().getEntry("dsa", null);
        DSAParams expected = ((DSAKey) outside.getPrivate()).getParams();
        assertTrue(entry.getPrivateKey() instanceof DSAPrivateKey);
        DSAPrivateKey key = (DSAPrivateKey) entry.getPrivateKey();
        assertEquals(expected.getP(), key.getParams().getP());
        assertEquals(expected.getQ(), key.getParams().getQ());
        assertEquals(expected.getG(), key.getParams().getG());
        assertEquals("DSA", key.getAlgorithm());
        assertNull(key.getEncoded());
        assertThrows(UnsupportedOperationException.class, key::getX);
    }

    /**
     * The platform's DSA keys compare their parameters by value, so that an imported key's equal
     * its certificate's and the key store's key's; the JDK's compare by identity. They still sign.
     */
    @Test
    public void dsaKeyFactoryParametersCompareByValue() throws Exception {
        KeyPair outside = outsidePair("DSA");
        X509Certificate certificate = selfSigned(outside, "CN=DSA");
        PrivateKey decoded = KeyFactory.getInstance("DSA")
                .generatePrivate(new PKCS8EncodedKeySpec(outside.getPrivate().getEncoded()));
        PublicKey decodedPublic = KeyFactory.getInstance("DSA")
                .generatePublic(new X509EncodedKeySpec(outside.getPublic().getEncoded()));
        DSAParams params = ((DSAKey) decoded).getParams();
        assertEquals(params, ((DSAKey) certificate.getPublicKey()).getParams());
        assertEquals(params, ((DSAKey) decodedPublic).getParams());
        assertEquals(params.hashCode(), ((DSAKey) decodedPublic).getParams().hashCode());
        KeyPairGenerator smaller = KeyPairGenerator.getInstance("DSA");
        smaller.initialize(1024);
        assertNotEquals(params, ((DSAKey) smaller.generateKeyPair().getPrivate()).getParams());
        assertEquals(outside.getPrivate(), decoded);
        assertEquals(((DSAPrivateKey) outside.getPrivate()).getX(), ((DSAPrivateKey) decoded).getX());

        Signature signer = Signature.getInstance("SHA256withDSA");
        signer.initSign(decoded);
        signer.update("signed".getBytes());
        Signature verifier = Signature.getInstance("SHA256withDSA");
        verifier.initVerify(decodedPublic);
        verifier.update("signed".getBytes());
        assertTrue(verifier.verify(signer.sign()));

        if (level >= 23) {
            return;
        }
        loadedKeyStore().setEntry("dsa", new KeyStore.PrivateKeyEntry(decoded, new X509Certificate[] {certificate}), null);
        assertEquals(params, ((DSAKey) loadedKeyStore().getKey("dsa", null)).getParams());
    }
}
