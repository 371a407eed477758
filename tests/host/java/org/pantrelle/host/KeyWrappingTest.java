// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertThrows;

import java.security.InvalidKeyException;
import java.security.Key;
import java.security.KeyPair;
import java.security.KeyStore;
import java.security.PrivateKey;
import java.security.cert.X509Certificate;
import java.util.Collection;
import javax.crypto.Cipher;
import javax.crypto.KeyGenerator;
import javax.crypto.SecretKey;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/** Wrapping a key with the public half of a store pair and unwrapping it with the store's private key. */
@RunWith(Parameterized.class)
public class KeyWrappingTest extends KeyStoreFixture {
    @Parameterized.Parameters(name = "{0} at API {1}")
    public static Collection<Object[]> runs() {
        return storesAtLevels(18, 22, 23, 31);
    }

    /** Rows: where the pair comes from, the transformation asked for and its provider (null for any). */
    @Test
    public void wrapAndUnwrapWithKeyStoreKeys() throws Exception {
        KeyPair generated = generate("wrapping/generated");
        KeyPair outside = outsidePair("RSA");
        loadedKeyStore().setKeyEntry("wrapping/imported", outside.getPrivate(), null,
                new X509Certificate[] {selfSigned(outside, "CN=Wrapping")});
        KeyGenerator aes = KeyGenerator.getInstance("AES");
        aes.init(128);
        SecretKey wrapped = aes.generateKey();

        String[][] rows = {
            {"wrapping/generated", "RSA/ECB/PKCS1Padding", null},
            {"wrapping/generated", "RSA/ECB/PKCS1Padding", KEY_STORE},
            {"wrapping/imported", "RSA/ECB/PKCS1Padding", null},
            {"wrapping/imported", "RSA/NONE/PKCS1Padding", KEY_STORE},
        };
        for (String[] row : rows) {
            String name = String.join(" ", row[0], row[1], String.valueOf(row[2]));
            KeyStore.PrivateKeyEntry entry = (KeyStore.PrivateKeyEntry) loadedKeyStore().getEntry(row[0], null);
            Cipher wrap = cipher(row[1], row[2]);
            wrap.init(Cipher.WRAP_MODE, entry.getCertificate().getPublicKey());
            byte[] wrappedBytes = wrap.wrap(wrapped);
            assertEquals(name, 256, wrappedBytes.length);

            Cipher unwrap = cipher(row[1], row[2]);
            unwrap.init(Cipher.UNWRAP_MODE, entry.getPrivateKey());
            Key unwrapped = unwrap.unwrap(wrappedBytes, "AES", Cipher.SECRET_KEY);
            assertEquals(name, "AES", unwrapped.getAlgorithm());
            assertArrayEquals(name, wrapped.getEncoded(), unwrapped.getEncoded());
        }
        // The generated pair's own private key, as generateKeyPair returned it, unwraps as well.
        Cipher wrap = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        wrap.init(Cipher.WRAP_MODE, generated.getPublic());
        Cipher unwrap = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        unwrap.init(Cipher.UNWRAP_MODE, generated.getPrivate());
        assertArrayEquals(wrapped.getEncoded(), unwrap.unwrap(wrap.wrap(wrapped), "AES", Cipher.SECRET_KEY).getEncoded());
    }

    /**
     * Up to API 22 the platform's one RSA cipher serves the public key and the key store's private
     * key, so that a cipher wraps with the one and is set up again to unwrap with the other. The
     * key store's keys are its OpenSSL keys there, which "AndroidOpenSSL" takes by name; from API 23
     * it leaves them to "AndroidKeyStore".
     */
    @Test
    public void oneCipherWrapsAndUnwraps() throws Exception {
        KeyPair pair = generate("wrapping/one cipher");
        SecretKey wrapped = KeyGenerator.getInstance("AES").generateKey();
        Cipher named = Cipher.getInstance("RSA/ECB/PKCS1Padding", PlatformCryptoProvider.NAME);
        if (level >= 23) {
            assertThrows(InvalidKeyException.class, () -> named.init(Cipher.UNWRAP_MODE, pair.getPrivate()));
            return;
        }
        for (Cipher cipher : new Cipher[] {Cipher.getInstance("RSA/ECB/PKCS1Padding"), named}) {
            cipher.init(Cipher.WRAP_MODE, pair.getPublic());
            byte[] wrappedBytes = cipher.wrap(wrapped);
            cipher.init(Cipher.UNWRAP_MODE, pair.getPrivate());
            assertArrayEquals(wrapped.getEncoded(),
                    cipher.unwrap(wrappedBytes, "AES", Cipher.SECRET_KEY).getEncoded());
        }
    }

    /** A key whose entry is deleted after init unwraps nothing. */
    @Test
    public void deletedKeysUnwrapNothing() throws Exception {
        KeyPair pair = generate("wrapping/deleted");
        PrivateKey privateKey = (PrivateKey) loadedKeyStore().getKey("wrapping/deleted", null);
        Cipher wrap = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        wrap.init(Cipher.WRAP_MODE, pair.getPublic());
        byte[] wrappedBytes = wrap.wrap(KeyGenerator.getInstance("AES").generateKey());
        Cipher unwrap = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        unwrap.init(Cipher.UNWRAP_MODE, privateKey);
        loadedKeyStore().deleteEntry("wrapping/deleted");
        assertThrows(InvalidKeyException.class, () -> unwrap.unwrap(wrappedBytes, "AES", Cipher.SECRET_KEY));
    }

    private static Cipher cipher(String transformation, String provider) throws Exception {
        return provider == null ? Cipher.getInstance(transformation) : Cipher.getInstance(transformation, provider);
    }
}
