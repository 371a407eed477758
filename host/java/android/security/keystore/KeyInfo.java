// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.security.keystore;

import java.security.spec.KeySpec;
import java.util.Date;
import org.pantrelle.device.ApiLevel;

/**
 * What the key store says about one of its keys (API 23): where it lives, what it may be used
 * for and what guards it. Obtained from SecretKeyFactory or KeyFactory of "AndroidKeyStore" with
 * getKeySpec(key, KeyInfo.class). Immutable. Members that arrived later throw NoSuchMethodError
 * below their level.
 */
public class KeyInfo implements KeySpec {
    private final String keystoreAlias;
    private final int securityLevel;
    private final int origin;
    private final int keySize;
    private final int purposes;
    private final String[] encryptionPaddings;
    private final String[] signaturePaddings;
    private final String[] digests;
    private final String[] blockModes;
    private final boolean userAuthenticationRequired;
    private final int userAuthenticationValidityDurationSeconds;
    private final int userAuthenticationType;
    private final boolean invalidatedByBiometricEnrollment;

    KeyInfo(String keystoreAlias, int securityLevel, int origin, int keySize, int purposes,
            String[] encryptionPaddings, String[] signaturePaddings, String[] digests, String[] blockModes,
            boolean userAuthenticationRequired, int userAuthenticationValidityDurationSeconds,
            int userAuthenticationType, boolean invalidatedByBiometricEnrollment) {
        this.keystoreAlias = keystoreAlias;
        this.securityLevel = securityLevel;
        this.origin = origin;
        this.keySize = keySize;
        this.purposes = purposes;
        this.encryptionPaddings = encryptionPaddings.clone();
        this.signaturePaddings = signaturePaddings.clone();
        this.digests = digests.clone();
        this.blockModes = blockModes.clone();
        this.userAuthenticationRequired = userAuthenticationRequired;
        this.userAuthenticationValidityDurationSeconds = userAuthenticationValidityDurationSeconds;
        this.userAuthenticationType = userAuthenticationType;
        this.invalidatedByBiometricEnrollment = invalidatedByBiometricEnrollment;
    }

    public String getKeystoreAlias() {
        return keystoreAlias;
    }

    /** Deprecated from API 31 for getSecurityLevel(). */
    @Deprecated
    public boolean isInsideSecureHardware() {
        return securityLevel == KeyProperties.SECURITY_LEVEL_TRUSTED_ENVIRONMENT
                || securityLevel == KeyProperties.SECURITY_LEVEL_STRONGBOX;
    }

    /** A KeyProperties.SECURITY_LEVEL_ value (API 31). */
    public int getSecurityLevel() {
        ApiLevel.requireMember(31, "KeyInfo.getSecurityLevel()");
        return securityLevel;
    }

    /** A KeyProperties.ORIGIN_ value. */
    public int getOrigin() {
        return origin;
    }

    public int getKeySize() {
        return keySize;
    }

    /** Null: the host's keys are valid from their making and without end. */
    public Date getKeyValidityStart() {
        return null;
    }

    public Date getKeyValidityForConsumptionEnd() {
        return null;
    }

    public Date getKeyValidityForOriginationEnd() {
        return null;
    }

    /** KeyProperties.PURPOSE_ flags. */
    public int getPurposes() {
        return purposes;
    }

    public String[] getBlockModes() {
        return blockModes.clone();
    }

    public String[] getEncryptionPaddings() {
        return encryptionPaddings.clone();
    }

    public String[] getSignaturePaddings() {
        return signaturePaddings.clone();
    }

    public String[] getDigests() {
        return digests.clone();
    }

    public boolean isUserAuthenticationRequired() {
        return userAuthenticationRequired;
    }

    public boolean isUserConfirmationRequired() {
        ApiLevel.requireMember(28, "KeyInfo.isUserConfirmationRequired()");
        return false;
    }

    public int getUserAuthenticationValidityDurationSeconds() {
        return userAuthenticationValidityDurationSeconds;
    }

    /** KeyProperties.AUTH_ flags (API 30). */
    public int getUserAuthenticationType() {
        ApiLevel.requireMember(30, "KeyInfo.getUserAuthenticationType()");
        return userAuthenticationType;
    }

    public boolean isUserAuthenticationRequirementEnforcedBySecureHardware() {
        return userAuthenticationRequired && isInsideSecureHardware();
    }

    public boolean isUserAuthenticationValidWhileOnBody() {
        ApiLevel.requireMember(24, "KeyInfo.isUserAuthenticationValidWhileOnBody()");
        return false;
    }

    public boolean isInvalidatedByBiometricEnrollment() {
        ApiLevel.requireMember(24, "KeyInfo.isInvalidatedByBiometricEnrollment()");
        return invalidatedByBiometricEnrollment;
    }

    public boolean isTrustedUserPresenceRequired() {
        ApiLevel.requireMember(28, "KeyInfo.isTrustedUserPresenceRequired()");
        return false;
    }

    /** KeyProperties.UNRESTRICTED_USAGE_COUNT: the host knows no use limits (API 31). */
    public int getRemainingUsageCount() {
        ApiLevel.requireMember(31, "KeyInfo.getRemainingUsageCount()");
        return KeyProperties.UNRESTRICTED_USAGE_COUNT;
    }
}
