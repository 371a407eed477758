// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.LockScreen;

/**
 * Switches that make the host's Java classes fail the way the platform can, so that tests reach
 * the error paths of code built on them. All are off unless a test turns them on.
 */
public final class Faults {
    private static volatile boolean keyStoreLoadFails;
    private static volatile boolean keyGenerationFails;
    private static volatile boolean noActivity;

    private Faults() {
    }

    /** KeyStore "AndroidKeyStore" load() throws java.io.IOException. */
    public static void setKeyStoreLoadFails(boolean fails) {
        keyStoreLoadFails = fails;
    }

    /** KeyPairGenerator "RSA" of "AndroidKeyStore" generateKeyPair() throws java.security.ProviderException. */
    public static void setKeyGenerationFails(boolean fails) {
        keyGenerationFails = fails;
    }

    /** HostPlatform.currentActivity() returns null. */
    public static void setNoActivity(boolean none) {
        noActivity = none;
    }

    /**
     * The device has no secure lock screen: entries that require encryption, and keys bound to
     * user authentication, cannot be made. Removing the lock screen also takes entries away on
     * the platform; DeviceState.removeSecureLockScreen() does both, as the level played does.
     * The state is the device's own, which the keyguard reports too.
     */
    public static void setNoSecureLockScreen(boolean none) {
        LockScreen.setSecure(!none);
    }

    public static void reset() {
        keyStoreLoadFails = false;
        keyGenerationFails = false;
        noActivity = false;
        LockScreen.setSecure(true);
    }

    public static boolean keyStoreLoadFails() {
        return keyStoreLoadFails;
    }

    public static boolean keyGenerationFails() {
        return keyGenerationFails;
    }

    public static boolean noActivity() {
        return noActivity;
    }

    public static boolean noSecureLockScreen() {
        return !LockScreen.isSecure();
    }
}
