// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import android.security.keystore.KeyGenParameterSpec;
import android.security.keystore.KeyProperties;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * What a key of the store may be used for and what guards it, kept with its entry. Keys made
 * with a KeyGenParameterSpec are restricted to what it allowed; all others (KeyPairGeneratorSpec
 * pairs, imported keys) may do anything, as the platform's legacy keys may. The store keeps these
 * as text pairs, so that later fields leave older files readable.
 */
record KeyAttributes(
        boolean restricted,
        int origin,
        int purposes,
        int keySize,
        String[] blockModes,
        String[] encryptionPaddings,
        String[] signaturePaddings,
        String[] digests,
        boolean randomizedEncryptionRequired,
        boolean userAuthenticationRequired,
        int userAuthenticationValiditySeconds,
        int userAuthenticationType,
        boolean invalidatedByBiometricEnrollment,
        boolean unlockedDeviceRequired,
        int securityLevel,
        boolean encryptionRequired,
        boolean invalidated) {
    private static final int ALL_LEGACY_PURPOSES = KeyProperties.PURPOSE_ENCRYPT | KeyProperties.PURPOSE_DECRYPT
            | KeyProperties.PURPOSE_SIGN | KeyProperties.PURPOSE_VERIFY;
    private static final String[] NONE = new String[0];

    /** Entries of the first two file versions, which kept no attributes. */
    static final KeyAttributes LEGACY = legacy(KeyProperties.ORIGIN_UNKNOWN, 0, false);

    static KeyAttributes legacy(int origin, int keySize, boolean encryptionRequired) {
        return new KeyAttributes(false, origin, ALL_LEGACY_PURPOSES, keySize, NONE, NONE, NONE, NONE, false, false, 0,
                0, false, false, KeyProperties.SECURITY_LEVEL_SOFTWARE, encryptionRequired, false);
    }

    /**
     * A key generated now from spec, of keySize bits, at securityLevel. API 23 has no opt-out of
     * the invalidation by enrolment.
     */
    static KeyAttributes generated(KeyGenParameterSpec spec, int keySize, int securityLevel) {
        boolean api24 = ApiLevel.atLeast(24);
        boolean api28 = ApiLevel.atLeast(28);
        return new KeyAttributes(true, KeyProperties.ORIGIN_GENERATED, spec.getPurposes(), keySize,
                spec.getBlockModes(), spec.getEncryptionPaddings(), spec.getSignaturePaddings(),
                spec.isDigestsSpecified() ? spec.getDigests() : NONE, spec.isRandomizedEncryptionRequired(),
                spec.isUserAuthenticationRequired(), spec.getUserAuthenticationValidityDurationSeconds(),
                authenticationType(spec), !api24 || spec.isInvalidatedByBiometricEnrollment(),
                api28 && spec.isUnlockedDeviceRequired(), securityLevel, false, false);
    }

    /**
     * Is a key that needs a fresh authentication for every use. Before API 30 that is a validity
     * of -1; from 30 a timeout of 0.
     */
    boolean authenticationPerUse() {
        return userAuthenticationRequired && userAuthenticationValiditySeconds <= 0;
    }

    /** Enrolling biometrics anew ends keys that only a biometric unlocks. */
    boolean endsWithBiometricEnrolment() {
        return userAuthenticationRequired && invalidatedByBiometricEnrollment
                && userAuthenticationType == KeyProperties.AUTH_BIOMETRIC_STRONG;
    }

    boolean insideSecureHardware() {
        return securityLevel == KeyProperties.SECURITY_LEVEL_TRUSTED_ENVIRONMENT
                || securityLevel == KeyProperties.SECURITY_LEVEL_STRONGBOX;
    }

    boolean allows(int purpose) {
        return (purposes & purpose) == purpose;
    }

    /** Whether value is among allowed; a key that is not restricted allows every value. */
    boolean lists(String[] allowed, String value) {
        return !restricted || Arrays.stream(allowed).anyMatch(value::equalsIgnoreCase);
    }

    KeyAttributes withInvalidated() {
        return new KeyAttributes(restricted, origin, purposes, keySize, blockModes, encryptionPaddings,
                signaturePaddings, digests, randomizedEncryptionRequired, userAuthenticationRequired,
                userAuthenticationValiditySeconds, userAuthenticationType, invalidatedByBiometricEnrollment,
                unlockedDeviceRequired, securityLevel, encryptionRequired, true);
    }

    /** Whether the entry needs the file version that keeps attributes. */
    boolean isLegacy() {
        return !restricted && !encryptionRequired && !invalidated && origin == KeyProperties.ORIGIN_UNKNOWN
                && securityLevel == KeyProperties.SECURITY_LEVEL_SOFTWARE;
    }

    Map<String, String> toText() {
        Map<String, String> text = new LinkedHashMap<>();
        text.put("restricted", Boolean.toString(restricted));
        text.put("origin", Integer.toString(origin));
        text.put("purposes", Integer.toString(purposes));
        text.put("keySize", Integer.toString(keySize));
        text.put("blockModes", String.join(",", blockModes));
        text.put("encryptionPaddings", String.join(",", encryptionPaddings));
        text.put("signaturePaddings", String.join(",", signaturePaddings));
        text.put("digests", String.join(",", digests));
        text.put("randomizedEncryptionRequired", Boolean.toString(randomizedEncryptionRequired));
        text.put("userAuthenticationRequired", Boolean.toString(userAuthenticationRequired));
        text.put("userAuthenticationValiditySeconds", Integer.toString(userAuthenticationValiditySeconds));
        text.put("userAuthenticationType", Integer.toString(userAuthenticationType));
        text.put("invalidatedByBiometricEnrollment", Boolean.toString(invalidatedByBiometricEnrollment));
        text.put("unlockedDeviceRequired", Boolean.toString(unlockedDeviceRequired));
        text.put("securityLevel", Integer.toString(securityLevel));
        text.put("encryptionRequired", Boolean.toString(encryptionRequired));
        text.put("invalidated", Boolean.toString(invalidated));
        return text;
    }

    /** Fields a file lacks take the legacy key's value; unknown names are ignored. */
    static KeyAttributes fromText(Map<String, String> text) {
        KeyAttributes base = LEGACY;
        return new KeyAttributes(
                flag(text, "restricted", base.restricted),
                number(text, "origin", base.origin),
                number(text, "purposes", base.purposes),
                number(text, "keySize", base.keySize),
                list(text, "blockModes"),
                list(text, "encryptionPaddings"),
                list(text, "signaturePaddings"),
                list(text, "digests"),
                flag(text, "randomizedEncryptionRequired", base.randomizedEncryptionRequired),
                flag(text, "userAuthenticationRequired", base.userAuthenticationRequired),
                number(text, "userAuthenticationValiditySeconds", base.userAuthenticationValiditySeconds),
                number(text, "userAuthenticationType", base.userAuthenticationType),
                flag(text, "invalidatedByBiometricEnrollment", base.invalidatedByBiometricEnrollment),
                flag(text, "unlockedDeviceRequired", base.unlockedDeviceRequired),
                number(text, "securityLevel", base.securityLevel),
                flag(text, "encryptionRequired", base.encryptionRequired),
                flag(text, "invalidated", base.invalidated));
    }

    private static int authenticationType(KeyGenParameterSpec spec) {
        if (ApiLevel.atLeast(30)) {
            return spec.getUserAuthenticationType();
        }
        return spec.getUserAuthenticationValidityDurationSeconds() == -1 ? KeyProperties.AUTH_BIOMETRIC_STRONG
                : KeyProperties.AUTH_BIOMETRIC_STRONG | KeyProperties.AUTH_DEVICE_CREDENTIAL;
    }

    private static boolean flag(Map<String, String> text, String name, boolean otherwise) {
        String value = text.get(name);
        return value == null ? otherwise : Boolean.parseBoolean(value);
    }

    private static int number(Map<String, String> text, String name, int otherwise) {
        String value = text.get(name);
        return value == null ? otherwise : Integer.parseInt(value);
    }

    private static String[] list(Map<String, String> text, String name) {
        String value = text.get(name);
        return value == null || value.isEmpty() ? NONE : value.split(",");
    }
}
