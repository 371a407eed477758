// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import java.security.InvalidKeyException;
import java.security.Key;
import java.security.KeyFactory;
import java.security.KeyPair;
import java.security.KeyStore;
import java.security.PrivateKey;
import java.security.cert.X509Certificate;
import java.security.interfaces.RSAKey;
import java.security.spec.X509EncodedKeySpec;
import javax.crypto.BadPaddingException;
import javax.crypto.Cipher;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/** Private keys never show their secret, and die with their entry; public keys are ordinary. */
@RunWith(Parameterized.class)
public class KeyStoreKeysTest extends KeyStoreFixture {
    /** Every way out of the key store for a private key, for a generated and an imported pair. */
    @Test
    public void privateKeysAreNotExportable() throws Exception {
        KeyStore keyStore = loadedKeyStore();
        generate("generated");
        KeyPair outside = outsidePair("RSA");
        keyStore.setKeyEntry("imported", outside.getPrivate(), null,
                new X509Certificate[] {selfSigned(outside, "CN=Imported")});

        for (String alias : new String[] {"generated", "imported"}) {
            KeyStore.PrivateKeyEntry entry = (KeyStore.PrivateKeyEntry) keyStore.getEntry(alias, null);
            Key[] keys = {entry.getPrivateKey(), keyStore.getKey(alias, null), keyStore.getKey(alias, "x".toCharArray())};
            for (Key key : keys) {
                assertNotNull(alias, key);
                assertEquals(alias, "RSA", key.getAlgorithm());
                assertNull(alias, key.getFormat());
                assertNull(alias, key.getEncoded());
                assertTrue(alias, key instanceof RSAKey);
                assertTrue(alias, key instanceof PrivateKey);
                // Nothing of the secret through the RSA interfaces either: up to API 22 the key is
                // an RSAPrivateKey whose exponent cannot be had.
                if (key instanceof java.security.interfaces.RSAPrivateKey rsaPrivate) {
                    assertThrows(alias, UnsupportedOperationException.class, rsaPrivate::getPrivateExponent);
                }
                assertEquals(alias, 2048, ((RSAKey) key).getModulus().bitLength());
            }
            assertTrue(alias, !keyStore.getKey(alias, null).toString().contains(
                    ((RSAKey) entry.getPrivateKey()).getModulus().toString(16).substring(0, 40)));

            var publicKey = entry.getCertificate().getPublicKey();
            assertEquals(alias, "X.509", publicKey.getFormat());
            assertEquals(alias, publicKey,
                    KeyFactory.getInstance("RSA").generatePublic(new X509EncodedKeySpec(publicKey.getEncoded())));
            // The key cannot be turned into one of the JDK's, which would need its secret.
            assertThrows(alias, java.security.spec.InvalidKeySpecException.class,
                    () -> KeyFactory.getInstance("RSA").getKeySpec(entry.getPrivateKey(),
                            java.security.spec.RSAPrivateKeySpec.class));
        }
    }

    /** Rows: where the entry goes after the key was taken (init after delete, doFinal after delete). */
    @Test
    public void keysOfDeletedEntriesAreDead() throws Exception {
        String[] moments = {"before init", "between init and doFinal"};
        for (String moment : moments) {
            String alias = "dead/" + moment;
            KeyPair pair = generate(alias);
            KeyStore keyStore = loadedKeyStore();
            PrivateKey privateKey = ((KeyStore.PrivateKeyEntry) keyStore.getEntry(alias, null)).getPrivateKey();
            Cipher encrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
            encrypt.init(Cipher.ENCRYPT_MODE, pair.getPublic());
            byte[] ciphertext = encrypt.doFinal("secret".getBytes());

            Cipher decrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
            if (moment.equals("before init")) {
                keyStore.deleteEntry(alias);
                assertThrows(moment, InvalidKeyException.class, () -> decrypt.init(Cipher.DECRYPT_MODE, privateKey));
                assertThrows(moment, InvalidKeyException.class,
                        () -> Cipher.getInstance("RSA/NONE/NoPadding").init(Cipher.DECRYPT_MODE, pair.getPrivate()));
            } else {
                decrypt.init(Cipher.DECRYPT_MODE, privateKey);
                keyStore.deleteEntry(alias);
                assertThrows(moment, BadPaddingException.class, () -> decrypt.doFinal(ciphertext));
            }
            // The public key is an ordinary one and goes on working.
            encrypt.init(Cipher.ENCRYPT_MODE, pair.getPublic());
            assertEquals(moment, 256, encrypt.doFinal("secret".getBytes()).length);
        }
    }

    @Test
    public void keysOfLiveEntriesWork() throws Exception {
        KeyPair pair = generate("live");
        PrivateKey fromStore = ((KeyStore.PrivateKeyEntry) loadedKeyStore().getEntry("live", null)).getPrivateKey();
        Cipher encrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        encrypt.init(Cipher.ENCRYPT_MODE, pair.getPublic());
        byte[] ciphertext = encrypt.doFinal("secret".getBytes());
        for (PrivateKey key : new PrivateKey[] {pair.getPrivate(), fromStore}) {
            Cipher decrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
            decrypt.init(Cipher.DECRYPT_MODE, key);
            assertArrayEquals("secret".getBytes(), decrypt.doFinal(ciphertext));
        }
    }
}
