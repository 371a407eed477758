// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.keystore.KeyProperties;
import java.security.KeyStoreException;
import java.util.concurrent.atomic.AtomicBoolean;
import org.pantrelle.device.LockScreen;

/**
 * What the device around the key store is doing: the user's authentications and the clock they
 * are timed by, the lock screen, biometric enrolments, the key store's hardware and its load.
 * Keys made with a KeyGenParameterSpec answer to these from API 23 on. Every switch is off, and
 * the clock at the system's time, until a test changes them; reset() puts them back.
 */
public final class DeviceState {
    private static final long NEVER = Long.MIN_VALUE;

    private static volatile long clockOffsetMillis;
    private static volatile long deviceCredentialMillis = NEVER;
    private static volatile long biometricMillis = NEVER;
    private static volatile boolean deviceLocked;
    private static volatile boolean strongBoxAbsent;
    private static volatile boolean keyStoreBusy;
    private static volatile int securityLevel = KeyProperties.SECURITY_LEVEL_SOFTWARE;
    private static final AtomicBoolean nextConfirmationConfirmed = new AtomicBoolean();
    // The title and description of the last confirmation shown, one array so that they go together.
    private static volatile String[] lastConfirmationTexts = {null, null};

    private DeviceState() {
    }

    public static void reset() {
        clockOffsetMillis = 0;
        deviceCredentialMillis = NEVER;
        biometricMillis = NEVER;
        deviceLocked = false;
        strongBoxAbsent = false;
        keyStoreBusy = false;
        securityLevel = KeyProperties.SECURITY_LEVEL_SOFTWARE;
        nextConfirmationConfirmed.set(false);
        lastConfirmationTexts = new String[] {null, null};
    }

    /**
     * The user authenticated now, with the authenticators given (KeyProperties.AUTH_DEVICE_CREDENTIAL,
     * KeyProperties.AUTH_BIOMETRIC_STRONG, or both). Keys bound to authentication work from now
     * until their validity has passed on clockMillis().
     */
    public static void authenticateUser(int authenticators) {
        long now = clockMillis();
        if ((authenticators & KeyProperties.AUTH_DEVICE_CREDENTIAL) != 0) {
            deviceCredentialMillis = now;
        }
        if ((authenticators & KeyProperties.AUTH_BIOMETRIC_STRONG) != 0) {
            biometricMillis = now;
        }
    }

    /**
     * What the user does at the next confirmation of the device credential: confirms (true), and
     * so authenticates with the device credential, or backs out (false). It holds for one
     * confirmation; without an answer the user backs out, as one who is not there.
     */
    public static void answerNextConfirmation(boolean confirms) {
        nextConfirmationConfirmed.set(confirms);
    }

    /** The title that the last confirmation showed; null for the platform's own, or before any. */
    public static String lastConfirmationTitle() {
        return lastConfirmationTexts[0];
    }

    /** The description that the last confirmation showed; null for the platform's own, or before any. */
    public static String lastConfirmationDescription() {
        return lastConfirmationTexts[1];
    }

    /**
     * The user sees the confirmation of the device credential with its texts and answers as told:
     * true when they confirmed, which authenticates them now. A device that lost its secure lock
     * screen meanwhile has nothing to confirm against.
     */
    static boolean confirmDeviceCredential(CharSequence title, CharSequence description) {
        lastConfirmationTexts = new String[] {title == null ? null : title.toString(),
            description == null ? null : description.toString()};
        if (!nextConfirmationConfirmed.getAndSet(false) || !LockScreen.isSecure()) {
            return false;
        }
        authenticateUser(KeyProperties.AUTH_DEVICE_CREDENTIAL);
        return true;
    }

    /** Moves the host's clock on, as time passing would, for authentication validity. */
    public static void advanceClock(long seconds) {
        clockOffsetMillis += seconds * 1000;
    }

    /**
     * Biometrics were enrolled anew: keys that require authentication and are invalidated by
     * enrolment become permanently invalid, as on a device. Those of the store at
     * HostKeyStore.location() are marked so at once; the mark is stored with the entry.
     */
    public static void enrollBiometricsAnew() throws KeyStoreException {
        KeyStoreEvents.invalidate(KeyStoreEvents.Cause.BIOMETRIC_ENROLMENT);
    }

    /**
     * The user removed the secure lock screen: Faults' "no secure lock screen" goes on, and the
     * store at HostKeyStore.location() loses what a device's loses. Up to API 22 that is every
     * entry; from 23 the entries made with setEncryptionRequired (until 31, which ignores it), and
     * keys bound to user authentication become permanently invalid.
     */
    public static void removeSecureLockScreen() throws KeyStoreException {
        Faults.setNoSecureLockScreen(true);
        KeyStoreEvents.invalidate(KeyStoreEvents.Cause.LOCK_SCREEN_REMOVED);
    }

    /** The device is locked: keys made with setUnlockedDeviceRequired(true) refuse use (API 28 on). */
    public static void setDeviceLocked(boolean locked) {
        deviceLocked = locked;
    }

    /** The device has no StrongBox: generating a key with setIsStrongBoxBacked(true) fails. */
    public static void setStrongBoxAbsent(boolean absent) {
        strongBoxAbsent = absent;
    }

    /**
     * Where keys made from now on say they live: KeyProperties.SECURITY_LEVEL_SOFTWARE (the
     * default, and the truth here: files guarded by permissions) or
     * KeyProperties.SECURITY_LEVEL_TRUSTED_ENVIRONMENT. StrongBox keys always say
     * SECURITY_LEVEL_STRONGBOX.
     */
    public static void setSecurityLevel(int level) {
        if (level != KeyProperties.SECURITY_LEVEL_SOFTWARE && level != KeyProperties.SECURITY_LEVEL_TRUSTED_ENVIRONMENT) {
            throw new IllegalArgumentException("security level " + level + " is neither software nor trusted environment");
        }
        securityLevel = level;
    }

    /**
     * The key store is busy: generating keys and starting operations fail with a transient
     * android.security.KeyStoreException, as the cause of a ProviderException, until switched off.
     */
    public static void setKeyStoreBusy(boolean busy) {
        keyStoreBusy = busy;
    }

    /**
     * The application was restored on a new device: its key store entries did not come along.
     * Empties the store at HostKeyStore.location().
     */
    public static void restoreOnNewDevice() throws KeyStoreException {
        HostKeyStore.wipe();
    }

    /** The host's clock: the system's, moved on by advanceClock(). */
    public static long clockMillis() {
        return System.currentTimeMillis() + clockOffsetMillis;
    }

    static long lastAuthenticationMillis(int authenticators) {
        long last = NEVER;
        if ((authenticators & KeyProperties.AUTH_DEVICE_CREDENTIAL) != 0) {
            last = Math.max(last, deviceCredentialMillis);
        }
        if ((authenticators & KeyProperties.AUTH_BIOMETRIC_STRONG) != 0) {
            last = Math.max(last, biometricMillis);
        }
        return last;
    }

    static boolean hasAuthenticated(int authenticators) {
        return lastAuthenticationMillis(authenticators) != NEVER;
    }

    static boolean deviceLocked() {
        return deviceLocked;
    }

    static boolean strongBoxAbsent() {
        return strongBoxAbsent;
    }

    static boolean keyStoreBusy() {
        return keyStoreBusy;
    }

    static int securityLevel() {
        return securityLevel;
    }
}
