// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import android.security.KeyStoreException;
import android.security.keystore.KeyGenParameterSpec;
import android.security.keystore.KeyInfo;
import android.security.keystore.KeyProperties;
import android.security.keystore.StrongBoxUnavailableException;
import android.security.keystore.UserNotAuthenticatedException;
import java.security.KeyPairGenerator;
import java.security.ProviderException;
import java.util.Collection;
import javax.crypto.Cipher;
import javax.crypto.SecretKey;
import javax.crypto.SecretKeyFactory;
import org.junit.Test;
import org.junit.function.ThrowingRunnable;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/** The device around the key store: locked, with or without StrongBox, busy, or a new device. */
@RunWith(Parameterized.class)
public class DeviceStateTest extends KeyStoreFixture {
    @Parameterized.Parameters(name = "{0} at API {1}")
    public static Collection<Object[]> runs() {
        return storesAtLevels(28, 31, 33);
    }

    @Test
    public void unlockedDeviceKeysRefuseWhileLocked() throws Exception {
        SecretKey unlockedOnly = generateAes(aesSpecBuilder("unlocked").setUnlockedDeviceRequired(true).build());
        SecretKey any = generateAes(aesSpecBuilder("any").build());
        DeviceState.setDeviceLocked(true);
        assertThrows(UserNotAuthenticatedException.class, () -> gcm(Cipher.ENCRYPT_MODE, unlockedOnly, null));
        roundTrip("any while locked", any);
        DeviceState.setDeviceLocked(false);
        roundTrip("unlocked", unlockedOnly);
    }

    /** Rows: StrongBox asked for, the device's level switch, what KeyInfo then reports. */
    @Test
    public void securityLevelsReported() throws Exception {
        Object[][] rows = {
            {false, KeyProperties.SECURITY_LEVEL_SOFTWARE, KeyProperties.SECURITY_LEVEL_SOFTWARE},
            {false, KeyProperties.SECURITY_LEVEL_TRUSTED_ENVIRONMENT, KeyProperties.SECURITY_LEVEL_TRUSTED_ENVIRONMENT},
            {true, KeyProperties.SECURITY_LEVEL_SOFTWARE, KeyProperties.SECURITY_LEVEL_STRONGBOX},
        };
        for (Object[] row : rows) {
            String alias = "level/" + row[0] + "/" + row[1];
            DeviceState.setSecurityLevel((Integer) row[1]);
            int reported = (Integer) row[2];
            generateAes(aesSpecBuilder(alias).setIsStrongBoxBacked((Boolean) row[0]).setUserAuthenticationRequired(true)
                    .setUserAuthenticationValidityDurationSeconds(5).build());
            KeyInfo info = (KeyInfo) SecretKeyFactory.getInstance("AES", KEY_STORE)
                    .getKeySpec((SecretKey) loadedKeyStore().getKey(alias, null), KeyInfo.class);
            boolean secure = reported != KeyProperties.SECURITY_LEVEL_SOFTWARE;
            assertEquals(alias, secure, info.isInsideSecureHardware());
            assertEquals(alias, secure, info.isUserAuthenticationRequirementEnforcedBySecureHardware());
            if (level >= 31) {
                assertEquals(alias, reported, info.getSecurityLevel());
            }
        }
        assertThrows(IllegalArgumentException.class, () -> DeviceState.setSecurityLevel(KeyProperties.SECURITY_LEVEL_STRONGBOX));
    }

    @Test
    public void strongBoxAbsent() throws Exception {
        DeviceState.setStrongBoxAbsent(true);
        StrongBoxUnavailableException secret = assertThrows(StrongBoxUnavailableException.class,
                () -> generateAes(aesSpecBuilder("strongbox/aes").setIsStrongBoxBacked(true).build()));
        assertEquals("Failed to generate key", secret.getMessage());
        KeyPairGenerator generator = KeyPairGenerator.getInstance("RSA", KEY_STORE);
        generator.initialize(new KeyGenParameterSpec.Builder("strongbox/rsa", KeyProperties.PURPOSE_DECRYPT)
                .setIsStrongBoxBacked(true).build());
        StrongBoxUnavailableException pair = assertThrows(StrongBoxUnavailableException.class, generator::generateKeyPair);
        assertEquals(level >= 31 ? "Failed to generate key pair." : "Failed to generate key pair", pair.getMessage());
        assertFalse(loadedKeyStore().containsAlias("strongbox/aes"));
        assertFalse(loadedKeyStore().containsAlias("strongbox/rsa"));
        // Keys that do not ask for StrongBox are made as ever.
        roundTrip("without StrongBox", generateAes(aesSpecBuilder("trusted").build()));
    }

    @Test
    public void busyKeyStoreFailsTransiently() throws Exception {
        SecretKey key = generateAes(aesSpecBuilder("busy/existing").build());
        DeviceState.setKeyStoreBusy(true);
        Object[][] rows = {
            {"generate AES", (ThrowingRunnable) () -> generateAes(aesSpecBuilder("busy/new").build())},
            {"generate RSA", (ThrowingRunnable) () -> generate("busy/pair")},
            {"start GCM", (ThrowingRunnable) () -> gcm(Cipher.ENCRYPT_MODE, key, null)},
        };
        for (Object[] row : rows) {
            String name = (String) row[0];
            ProviderException failed = assertThrows(name, ProviderException.class, (ThrowingRunnable) row[1]);
            assertTrue(name, failed.getCause() instanceof KeyStoreException);
            KeyStoreException cause = (KeyStoreException) failed.getCause();
            assertTrue(name, cause.isTransientFailure());
            assertFalse(name, cause.requiresUserAuthentication());
            assertEquals(name, KeyStoreException.ERROR_INTERNAL_SYSTEM_ERROR, cause.getNumericErrorCode());
        }
        assertFalse(loadedKeyStore().containsAlias("busy/new"));
        DeviceState.setKeyStoreBusy(false);
        roundTrip("no longer busy", key);
    }

    @Test
    public void restoredOnANewDeviceTheEntriesAreGone() throws Exception {
        generate("restored/pair");
        generateAes(aesSpecBuilder("restored/aes").build());
        assertEquals(2, loadedKeyStore().size());
        DeviceState.restoreOnNewDevice();
        assertEquals(0, loadedKeyStore().size());
        generate("restored/new");
        assertEquals(1, loadedKeyStore().size());
    }
}
