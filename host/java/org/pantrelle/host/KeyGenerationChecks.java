// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import android.security.keystore.KeyGenParameterSpec;
import android.security.keystore.KeyProperties;
import android.security.keystore.StrongBoxUnavailableException;
import java.security.InvalidAlgorithmParameterException;

/** What generating a key from a KeyGenParameterSpec asks of the device, for both generators. */
final class KeyGenerationChecks {
    private KeyGenerationChecks() {
    }

    /** A key bound to authentication needs a secure lock screen to authenticate with. */
    static void requireUsableAuthentication(KeyGenParameterSpec spec) throws InvalidAlgorithmParameterException {
        if (spec.isUserAuthenticationRequired() && Faults.noSecureLockScreen()) {
            throw new InvalidAlgorithmParameterException(new IllegalStateException(
                    "Secure lock screen must be enabled to create keys requiring user authentication"));
        }
    }

    /**
     * Where the key will live: StrongBox when asked for (API 28) and present, otherwise the level
     * DeviceState says. A StrongBox that is absent fails with failure as the message.
     */
    static int securityLevel(KeyGenParameterSpec spec, String failure) {
        if (!ApiLevel.atLeast(28) || !spec.isStrongBoxBacked()) {
            return DeviceState.securityLevel();
        }
        if (DeviceState.strongBoxAbsent()) {
            throw new StrongBoxUnavailableException(failure);
        }
        return KeyProperties.SECURITY_LEVEL_STRONGBOX;
    }
}
