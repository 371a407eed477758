// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import android.security.KeyStoreException;
import android.security.keystore.KeyGenParameterSpec;
import android.security.keystore.KeyPermanentlyInvalidatedException;
import android.security.keystore.KeyProperties;
import android.security.keystore.UserNotAuthenticatedException;
import java.security.InvalidAlgorithmParameterException;
import java.util.Collection;
import javax.crypto.Cipher;
import javax.crypto.IllegalBlockSizeException;
import javax.crypto.SecretKey;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/**
 * Keys bound to user authentication: a key with a validity works from an authentication until
 * the validity has passed on the host's clock; a key for every use needs an authentication during
 * each operation; biometric enrolment ends the keys only a biometric unlocks. API 23 spells the
 * binding with setUserAuthenticationValidityDurationSeconds, API 30 with
 * setUserAuthenticationParameters.
 */
@RunWith(Parameterized.class)
public class UserAuthenticationTest extends KeyStoreFixture {
    @Parameterized.Parameters(name = "{0} at API {1}")
    public static Collection<Object[]> runs() {
        return storesAtLevels(23, 30);
    }

    @Test
    public void keysWithValidityWorkBetweenAuthenticationAndItsEnd() throws Exception {
        SecretKey key = generateAes(bound(aesSpecBuilder("timed"), 10).build());
        assertThrows(UserNotAuthenticatedException.class, () -> gcm(Cipher.ENCRYPT_MODE, key, null));

        DeviceState.authenticateUser(KeyProperties.AUTH_DEVICE_CREDENTIAL);
        roundTrip("just authenticated", key);
        DeviceState.advanceClock(9);
        roundTrip("within the validity", key);
        DeviceState.advanceClock(2);
        assertThrows(UserNotAuthenticatedException.class, () -> gcm(Cipher.ENCRYPT_MODE, key, null));

        DeviceState.authenticateUser(KeyProperties.AUTH_BIOMETRIC_STRONG);
        roundTrip("authenticated again", key);
    }

    @Test
    public void keysForEveryUseNeedAnAuthenticationDuringTheOperation() throws Exception {
        SecretKey key = generateAes(bound(aesSpecBuilder("every use"), 0).build());
        DeviceState.authenticateUser(KeyProperties.AUTH_BIOMETRIC_STRONG);
        // An authentication before the operation began does not count.
        DeviceState.advanceClock(1);
        Cipher encrypt = gcm(Cipher.ENCRYPT_MODE, key, null);
        IllegalBlockSizeException refused = assertThrows(IllegalBlockSizeException.class,
                () -> encrypt.doFinal("secret".getBytes()));
        assertTrue(refused.getCause() instanceof KeyStoreException);
        KeyStoreException cause = (KeyStoreException) refused.getCause();
        assertTrue(cause.requiresUserAuthentication());
        assertEquals(KeyStoreException.ERROR_USER_AUTHENTICATION_REQUIRED, cause.getNumericErrorCode());

        Cipher again = gcm(Cipher.ENCRYPT_MODE, key, null);
        DeviceState.authenticateUser(KeyProperties.AUTH_BIOMETRIC_STRONG);
        byte[] ciphertext = again.doFinal("secret".getBytes());
        Cipher decrypt = gcm(Cipher.DECRYPT_MODE, key, again.getIV());
        DeviceState.authenticateUser(KeyProperties.AUTH_BIOMETRIC_STRONG);
        assertArrayEquals("secret".getBytes(), decrypt.doFinal(ciphertext));
    }

    /** Rows: validity seconds (0 for every use), invalidated by enrolment, whether enrolment ends the key. */
    @Test
    public void biometricEnrolmentEndsBiometricOnlyKeys() throws Exception {
        Object[][] rows = {
            {0, true, true},
            {0, false, false},
            {60, true, false},
        };
        for (Object[] row : rows) {
            int validity = (Integer) row[0];
            boolean invalidated = (Boolean) row[1];
            if (!invalidated && level < 24) {
                continue; // API 23 has no way to keep a key through enrolment.
            }
            String alias = "enrolment/" + validity + "/" + invalidated;
            KeyGenParameterSpec.Builder builder = bound(aesSpecBuilder(alias), validity);
            if (!invalidated) {
                builder.setInvalidatedByBiometricEnrollment(false);
            }
            SecretKey key = generateAes(builder.build());
            DeviceState.enrollBiometricsAnew();
            DeviceState.authenticateUser(KeyProperties.AUTH_BIOMETRIC_STRONG);
            if ((Boolean) row[2]) {
                assertThrows(alias, KeyPermanentlyInvalidatedException.class, () -> gcm(Cipher.ENCRYPT_MODE, key, null));
            } else {
                Cipher encrypt = gcm(Cipher.ENCRYPT_MODE, key, null);
                DeviceState.authenticateUser(KeyProperties.AUTH_BIOMETRIC_STRONG);
                assertEquals(alias, 22, encrypt.doFinal("secret".getBytes()).length);
            }
        }
    }

    @Test
    public void boundKeysNeedASecureLockScreen() throws Exception {
        Faults.setNoSecureLockScreen(true);
        InvalidAlgorithmParameterException refused = assertThrows(InvalidAlgorithmParameterException.class,
                () -> generateAes(bound(aesSpecBuilder("no lock screen"), 10).build()));
        assertEquals("Secure lock screen must be enabled to create keys requiring user authentication",
                refused.getCause().getMessage());
        generateAes(aesSpecBuilder("unbound").build());
    }

    /** Binds the key to authentication the way the level offers: validity 0 is every use. */
    private KeyGenParameterSpec.Builder bound(KeyGenParameterSpec.Builder builder, int validitySeconds) {
        builder.setUserAuthenticationRequired(true);
        if (level >= 30) {
            return builder.setUserAuthenticationParameters(validitySeconds, validitySeconds == 0
                    ? KeyProperties.AUTH_BIOMETRIC_STRONG
                    : KeyProperties.AUTH_BIOMETRIC_STRONG | KeyProperties.AUTH_DEVICE_CREDENTIAL);
        }
        return builder.setUserAuthenticationValidityDurationSeconds(validitySeconds == 0 ? -1 : validitySeconds);
    }
}
