// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import android.security.keystore.KeyPermanentlyInvalidatedException;
import android.security.keystore.UserNotAuthenticatedException;
import java.security.InvalidKeyException;
import java.security.ProviderException;
import javax.crypto.IllegalBlockSizeException;

/**
 * Whether a key of the store may be used now, as the platform's key store decides it from API 23
 * on: what the key was made for, whether it still exists in a usable state, and whether the user
 * and the device are as it demands. Operations ask once when they start and, for keys that need
 * an authentication for every use, again when they finish.
 */
final class KeyAuthorization {
    private KeyAuthorization() {
    }

    /** A busy key store fails whatever is asked of it, in a way that trying later may cure. */
    static void requireIdleKeyStore(String failure) {
        if (DeviceState.keyStoreBusy()) {
            throw new ProviderException(failure, PlatformObjects.transientFailure("Keystore is busy"));
        }
    }

    /**
     * Throws unless the key may start an operation of purpose (a KeyProperties.PURPOSE_ value)
     * with blockMode and padding now. RSA has no block mode to check: null.
     */
    static void begin(KeyAttributes key, int purpose, String blockMode, String padding) throws InvalidKeyException {
        requireIdleKeyStore("Keystore operation failed");
        if (!ApiLevel.atLeast(23)) {
            return;
        }
        if (key.invalidated()) {
            throw new KeyPermanentlyInvalidatedException();
        }
        if (!key.restricted()) {
            return;
        }
        if (!key.allows(purpose)) {
            throw refusal("Incompatible purpose");
        }
        if (blockMode != null && !key.lists(key.blockModes(), blockMode)) {
            throw refusal("Incompatible block mode");
        }
        if (!key.lists(key.encryptionPaddings(), padding)) {
            throw refusal("Incompatible padding mode");
        }
        if (key.unlockedDeviceRequired() && DeviceState.deviceLocked()) {
            throw new UserNotAuthenticatedException();
        }
        if (key.userAuthenticationRequired() && !key.authenticationPerUse() && !withinValidity(key)) {
            throw new UserNotAuthenticatedException();
        }
    }

    /**
     * What the platform throws when its key store refuses to begin an operation: the key store's
     * own reason is the cause.
     */
    private static InvalidKeyException refusal(String reason) {
        return new InvalidKeyException("Keystore operation failed", PlatformObjects.incorrectUsage(reason));
    }

    /**
     * Throws unless a key that needs an authentication for every use had one since its operation
     * began at beganMillis on the host's clock.
     */
    static void finish(KeyAttributes key, long beganMillis) throws IllegalBlockSizeException {
        if (!ApiLevel.atLeast(23) || !key.restricted() || !key.authenticationPerUse()) {
            return;
        }
        if (DeviceState.lastAuthenticationMillis(key.userAuthenticationType()) < beganMillis) {
            IllegalBlockSizeException refused = new IllegalBlockSizeException("Key user not authenticated");
            refused.initCause(PlatformObjects.userAuthenticationRequired("Key user not authenticated"));
            throw refused;
        }
    }

    private static boolean withinValidity(KeyAttributes key) {
        int authenticators = key.userAuthenticationType();
        if (!DeviceState.hasAuthenticated(authenticators)) {
            return false;
        }
        long validUntil = DeviceState.lastAuthenticationMillis(authenticators)
                + key.userAuthenticationValiditySeconds() * 1000L;
        return DeviceState.clockMillis() <= validUntil;
    }
}
