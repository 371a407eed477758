// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import android.app.Activity;
import android.security.KeyPairGeneratorSpec;
import android.security.KeyStoreParameter;
import java.security.KeyPair;
import java.security.KeyStore;
import java.security.KeyStoreException;
import java.security.cert.X509Certificate;
import java.util.Collection;
import java.util.Collections;
import javax.crypto.Cipher;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/** Generation as on the platform: a new pair replaces the alias's entry; encryption needs a lock screen. */
@RunWith(Parameterized.class)
public class KeyPairGenerationTest extends KeyStoreFixture {
    /** The refusal's message changed at API 23; API 31 ignores the request. */
    @Parameterized.Parameters(name = "{0} at API {1}")
    public static Collection<Object[]> runs() {
        return storesAtLevels(22, 23, 31);
    }

    @Test
    public void generationReplacesEveryKindOfEntry() throws Exception {
        String[] previousKinds = {"generated pair", "imported pair", "trusted certificate"};
        for (String previous : previousKinds) {
            String alias = "replaced/" + previous;
            KeyStore keyStore = loadedKeyStore();
            if (previous.equals("generated pair")) {
                generate(alias);
            } else if (previous.equals("imported pair")) {
                KeyPair outside = outsidePair("RSA");
                keyStore.setKeyEntry(alias, outside.getPrivate(), null,
                        new X509Certificate[] {selfSigned(outside, "CN=Imported")});
            } else {
                keyStore.setCertificateEntry(alias, selfSigned(outsidePair("RSA"), "CN=Trusted"));
            }
            X509Certificate before = (X509Certificate) keyStore.getCertificate(alias);
            KeyStore.PrivateKeyEntry entryBefore = previous.equals("trusted certificate") ? null
                    : (KeyStore.PrivateKeyEntry) keyStore.getEntry(alias, null);

            KeyPair fresh = generate(alias);

            KeyStore.PrivateKeyEntry after = (KeyStore.PrivateKeyEntry) loadedKeyStore().getEntry(alias, null);
            assertNotEquals(previous, before, after.getCertificate());
            assertEquals(previous, fresh.getPublic(), after.getCertificate().getPublicKey());
            assertEquals(previous, 1, after.getCertificateChain().length);
            assertTrue(previous, loadedKeyStore().isKeyEntry(alias));
            assertFalse(previous, loadedKeyStore().isCertificateEntry(alias));
            assertEquals(previous, Collections.singletonList(alias),
                    Collections.list(loadedKeyStore().aliases()).stream().filter(alias::equals).toList());
            if (entryBefore != null) {
                assertNotEquals(previous, ((java.security.interfaces.RSAKey) entryBefore.getPrivateKey()).getModulus(),
                        ((java.security.interfaces.RSAKey) after.getPrivateKey()).getModulus());
            }
            // What the new public key encrypts, the key store's private key decrypts.
            Cipher encrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
            encrypt.init(Cipher.ENCRYPT_MODE, after.getCertificate().getPublicKey());
            Cipher decrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
            decrypt.init(Cipher.DECRYPT_MODE, after.getPrivateKey());
            assertArrayEquals(previous, "secret".getBytes(), decrypt.doFinal(encrypt.doFinal("secret".getBytes())));
        }
    }

    @Test
    public void generatedPairHoldsKeyStoreKey() throws Exception {
        KeyPair pair = generate("pair/returned");
        assertTrue(pair.getPrivate() instanceof KeyStorePrivateKey);
        assertNull(pair.getPrivate().getEncoded());
        assertEquals("X.509", pair.getPublic().getFormat());
    }

    @Test
    public void encryptionRequiredFlags() {
        assertFalse(specBuilder("a").build().isEncryptionRequired());
        assertTrue(specBuilder("a").setEncryptionRequired().build().isEncryptionRequired());
        assertFalse(new KeyStoreParameter.Builder(new Activity()).build().isEncryptionRequired());
        assertTrue(new KeyStoreParameter.Builder(new Activity()).setEncryptionRequired(true).build()
                .isEncryptionRequired());
        assertFalse(new KeyStoreParameter.Builder(new Activity()).setEncryptionRequired(true)
                .setEncryptionRequired(false).build().isEncryptionRequired());
        NullPointerException noContext =
                assertThrows(NullPointerException.class, () -> new KeyStoreParameter.Builder(null));
        assertEquals("context == null", noContext.getMessage());
    }

    /** Rows: encryption required, secure lock screen, whether the entry is made below API 31, which ignores the request. */
    @Test
    public void encryptionNeedsSecureLockScreen() throws Exception {
        Object[][] rows = {
            {false, true, true},
            {false, false, true},
            {true, true, true},
            {true, false, false},
        };
        for (Object[] row : rows) {
            boolean encrypted = (Boolean) row[0];
            boolean lockScreen = (Boolean) row[1];
            boolean made = (Boolean) row[2] || level >= 31;
            String name = "encrypted " + encrypted + ", lock screen " + lockScreen;
            Faults.setNoSecureLockScreen(!lockScreen);

            KeyPairGeneratorSpec.Builder builder = specBuilder("generated/" + name);
            KeyPairGeneratorSpec spec = encrypted ? builder.setEncryptionRequired().build() : builder.build();
            if (made) {
                generate(spec);
            } else {
                IllegalStateException refused = assertThrows(name, IllegalStateException.class, () -> generate(spec));
                assertEquals(name, level >= 23
                        ? "Encryption at rest using secure lock screen credential requested for key pair, but the"
                                + " user has not yet entered the credential"
                        : "Android keystore must be in initialized and unlocked state if encryption is required",
                        refused.getMessage());
            }
            assertEquals(name, made, loadedKeyStore().containsAlias("generated/" + name));

            KeyPair outside = outsidePair("RSA");
            KeyStore.PrivateKeyEntry entry = new KeyStore.PrivateKeyEntry(outside.getPrivate(),
                    new X509Certificate[] {selfSigned(outside, "CN=Imported")});
            KeyStoreParameter parameter =
                    new KeyStoreParameter.Builder(new Activity()).setEncryptionRequired(encrypted).build();
            KeyStore keyStore = loadedKeyStore();
            if (made) {
                keyStore.setEntry("imported/" + name, entry, parameter);
            } else {
                KeyStoreException refused = assertThrows(name, KeyStoreException.class,
                        () -> keyStore.setEntry("imported/" + name, entry, parameter));
                assertEquals(name, "Android keystore must be in initialized and unlocked state if encryption is required",
                        refused.getMessage());
            }
            assertEquals(name, made, keyStore.containsAlias("imported/" + name));
        }
    }
}
