// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;
import static org.junit.Assume.assumeTrue;

import android.app.Activity;
import android.security.KeyStoreParameter;
import android.security.keystore.KeyPermanentlyInvalidatedException;
import android.security.keystore.KeyProperties;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.security.KeyPair;
import java.security.KeyStore;
import java.security.cert.X509Certificate;
import java.util.Collection;
import javax.crypto.Cipher;
import javax.crypto.SecretKey;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/**
 * Removing the secure lock screen: up to API 22 it empties the key store; from 23 to 30 it
 * deletes the entries kept encrypted with it (31 ignores setEncryptionRequired) and every other
 * entry stays; from 23 it also ends the keys bound to user authentication for good.
 */
@RunWith(Parameterized.class)
public class LockScreenRemovalTest extends KeyStoreFixture {
    @Parameterized.Parameters(name = "{0} at API {1}")
    public static Collection<Object[]> runs() {
        return storesAtLevels(18, 22, 23, 30, 31);
    }

    @Test
    public void encryptedEntriesGoWithTheLockScreen() throws Exception {
        generate("generated/plain");
        generate(specBuilder("generated/encrypted").setEncryptionRequired().build());
        KeyPair outside = outsidePair("RSA");
        KeyStore.PrivateKeyEntry imported = new KeyStore.PrivateKeyEntry(outside.getPrivate(),
                new X509Certificate[] {selfSigned(outside, "CN=Imported")});
        loadedKeyStore().setEntry("imported/encrypted", imported,
                new KeyStoreParameter.Builder(new Activity()).setEncryptionRequired(true).build());
        loadedKeyStore().setEntry("imported/plain", imported, null);
        if (isDirectoryStore()) {
            // What the lock screen guards is kept in the version that says so; 31 keeps nothing of it.
            assertEquals(level >= 31 ? 1 : 3, fileVersion("generated/encrypted"));
            assertEquals(1, fileVersion("generated/plain"));
        }

        DeviceState.removeSecureLockScreen();

        KeyStore keyStore = loadedKeyStore();
        boolean plainStay = level >= 23;
        boolean encryptedStay = level >= 31;
        Object[][] rows = {
            {"generated/plain", plainStay},
            {"imported/plain", plainStay},
            {"generated/encrypted", encryptedStay},
            {"imported/encrypted", encryptedStay},
        };
        for (Object[] row : rows) {
            assertEquals((String) row[0], row[1], keyStore.containsAlias((String) row[0]));
        }
        assertEquals((plainStay ? 2 : 0) + (encryptedStay ? 2 : 0), keyStore.size());
        assertTrue(Faults.noSecureLockScreen());
    }

    @Test
    public void authenticationBoundKeysEndWithTheLockScreen() throws Exception {
        assumeTrue(level >= 23);
        SecretKey bound = generateAes(aesSpecBuilder("aes/bound").setUserAuthenticationRequired(true)
                .setUserAuthenticationValidityDurationSeconds(60).build());
        SecretKey free = generateAes(aesSpecBuilder("aes/free").build());
        DeviceState.authenticateUser(KeyProperties.AUTH_DEVICE_CREDENTIAL);
        roundTrip("bound before", bound);

        DeviceState.removeSecureLockScreen();
        DeviceState.authenticateUser(KeyProperties.AUTH_DEVICE_CREDENTIAL | KeyProperties.AUTH_BIOMETRIC_STRONG);

        assertThrows(KeyPermanentlyInvalidatedException.class, () -> gcm(Cipher.ENCRYPT_MODE, bound, null));
        // The store's own handle, taken anew, is just as dead: the end is kept with the entry.
        assertThrows(KeyPermanentlyInvalidatedException.class,
                () -> gcm(Cipher.ENCRYPT_MODE, loadedKeyStore().getKey("aes/bound", null), null));
        assertTrue(loadedKeyStore().containsAlias("aes/bound"));
        roundTrip("free after", free);
    }

    private int fileVersion(String alias) throws Exception {
        return ByteBuffer.wrap(Files.readAllBytes(storePath().resolve(EntryFile.fileName(alias)))).getShort(4);
    }
}
