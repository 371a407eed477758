// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.security.keystore;

import java.math.BigInteger;
import java.security.spec.AlgorithmParameterSpec;
import java.util.Date;
import javax.security.auth.x500.X500Principal;
import org.pantrelle.device.ApiLevel;

/**
 * What KeyGenerator and KeyPairGenerator of "AndroidKeyStore" make (API 23): the alias, what the
 * key may be used for, and what guards it. Members that arrived later throw NoSuchMethodError
 * below their level, and the class itself NoClassDefFoundError below 23, as on such a device.
 */
public final class KeyGenParameterSpec implements AlgorithmParameterSpec {
    private static final X500Principal DEFAULT_CERTIFICATE_SUBJECT = new X500Principal("CN=fake");
    private static final BigInteger DEFAULT_CERTIFICATE_SERIAL_NUMBER = BigInteger.ONE;
    private static final Date DEFAULT_CERTIFICATE_NOT_BEFORE = new Date(0L);
    private static final Date DEFAULT_CERTIFICATE_NOT_AFTER = new Date(2461449600000L);

    private final String keystoreAlias;
    private final int purposes;
    private final int keySize;
    private final AlgorithmParameterSpec algorithmParameterSpec;
    private final X500Principal certificateSubject;
    private final BigInteger certificateSerialNumber;
    private final Date certificateNotBefore;
    private final Date certificateNotAfter;
    private final Date keyValidityStart;
    private final Date keyValidityForOriginationEnd;
    private final Date keyValidityForConsumptionEnd;
    private final String[] digests;
    private final String[] encryptionPaddings;
    private final String[] signaturePaddings;
    private final String[] blockModes;
    private final boolean randomizedEncryptionRequired;
    private final boolean userAuthenticationRequired;
    private final int userAuthenticationValidityDurationSeconds;
    private final int userAuthenticationType;
    private final boolean userPresenceRequired;
    private final byte[] attestationChallenge;
    private final boolean userAuthenticationValidWhileOnBody;
    private final boolean invalidatedByBiometricEnrollment;
    private final boolean strongBoxBacked;
    private final boolean userConfirmationRequired;
    private final boolean unlockedDeviceRequired;

    KeyGenParameterSpec(Builder builder) {
        if (builder.keystoreAlias == null || builder.keystoreAlias.isEmpty()) {
            throw new IllegalArgumentException("keyStoreAlias must not be empty");
        }
        keystoreAlias = builder.keystoreAlias;
        purposes = builder.purposes;
        keySize = builder.keySize;
        algorithmParameterSpec = builder.algorithmParameterSpec;
        certificateSubject = builder.certificateSubject == null ? DEFAULT_CERTIFICATE_SUBJECT : builder.certificateSubject;
        certificateSerialNumber = builder.certificateSerialNumber == null ? DEFAULT_CERTIFICATE_SERIAL_NUMBER
                : builder.certificateSerialNumber;
        certificateNotBefore = copy(builder.certificateNotBefore == null ? DEFAULT_CERTIFICATE_NOT_BEFORE
                : builder.certificateNotBefore);
        certificateNotAfter = copy(builder.certificateNotAfter == null ? DEFAULT_CERTIFICATE_NOT_AFTER
                : builder.certificateNotAfter);
        keyValidityStart = copy(builder.keyValidityStart);
        keyValidityForOriginationEnd = copy(builder.keyValidityForOriginationEnd);
        keyValidityForConsumptionEnd = copy(builder.keyValidityForConsumptionEnd);
        digests = copy(builder.digests);
        encryptionPaddings = copyOrEmpty(builder.encryptionPaddings);
        signaturePaddings = copyOrEmpty(builder.signaturePaddings);
        blockModes = copyOrEmpty(builder.blockModes);
        randomizedEncryptionRequired = builder.randomizedEncryptionRequired;
        userAuthenticationRequired = builder.userAuthenticationRequired;
        userAuthenticationValidityDurationSeconds = builder.userAuthenticationValidityDurationSeconds;
        userAuthenticationType = builder.userAuthenticationType;
        userPresenceRequired = builder.userPresenceRequired;
        attestationChallenge = builder.attestationChallenge == null ? null : builder.attestationChallenge.clone();
        userAuthenticationValidWhileOnBody = builder.userAuthenticationValidWhileOnBody;
        invalidatedByBiometricEnrollment = builder.invalidatedByBiometricEnrollment;
        strongBoxBacked = builder.strongBoxBacked;
        userConfirmationRequired = builder.userConfirmationRequired;
        unlockedDeviceRequired = builder.unlockedDeviceRequired;
    }

    public String getKeystoreAlias() {
        return keystoreAlias;
    }

    /** -1 when not set: the generator's default size. */
    public int getKeySize() {
        return keySize;
    }

    public AlgorithmParameterSpec getAlgorithmParameterSpec() {
        return algorithmParameterSpec;
    }

    public X500Principal getCertificateSubject() {
        return certificateSubject;
    }

    public BigInteger getCertificateSerialNumber() {
        return certificateSerialNumber;
    }

    public Date getCertificateNotBefore() {
        return copy(certificateNotBefore);
    }

    public Date getCertificateNotAfter() {
        return copy(certificateNotAfter);
    }

    public Date getKeyValidityStart() {
        return copy(keyValidityStart);
    }

    public Date getKeyValidityForConsumptionEnd() {
        return copy(keyValidityForConsumptionEnd);
    }

    public Date getKeyValidityForOriginationEnd() {
        return copy(keyValidityForOriginationEnd);
    }

    public int getPurposes() {
        return purposes;
    }

    /** Throws IllegalStateException when no digests were set; see isDigestsSpecified(). */
    public String[] getDigests() {
        if (digests == null) {
            throw new IllegalStateException("Digests not specified");
        }
        return digests.clone();
    }

    public boolean isDigestsSpecified() {
        return digests != null;
    }

    public String[] getEncryptionPaddings() {
        return encryptionPaddings.clone();
    }

    public String[] getSignaturePaddings() {
        return signaturePaddings.clone();
    }

    public String[] getBlockModes() {
        return blockModes.clone();
    }

    public boolean isRandomizedEncryptionRequired() {
        return randomizedEncryptionRequired;
    }

    public boolean isUserAuthenticationRequired() {
        return userAuthenticationRequired;
    }

    public boolean isUserConfirmationRequired() {
        ApiLevel.requireMember(28, "KeyGenParameterSpec.isUserConfirmationRequired()");
        return userConfirmationRequired;
    }

    public int getUserAuthenticationValidityDurationSeconds() {
        return userAuthenticationValidityDurationSeconds;
    }

    public int getUserAuthenticationType() {
        ApiLevel.requireMember(30, "KeyGenParameterSpec.getUserAuthenticationType()");
        return userAuthenticationType;
    }

    public boolean isUserPresenceRequired() {
        ApiLevel.requireMember(28, "KeyGenParameterSpec.isUserPresenceRequired()");
        return userPresenceRequired;
    }

    public byte[] getAttestationChallenge() {
        ApiLevel.requireMember(24, "KeyGenParameterSpec.getAttestationChallenge()");
        return attestationChallenge == null ? null : attestationChallenge.clone();
    }

    public boolean isUserAuthenticationValidWhileOnBody() {
        ApiLevel.requireMember(24, "KeyGenParameterSpec.isUserAuthenticationValidWhileOnBody()");
        return userAuthenticationValidWhileOnBody;
    }

    public boolean isInvalidatedByBiometricEnrollment() {
        ApiLevel.requireMember(24, "KeyGenParameterSpec.isInvalidatedByBiometricEnrollment()");
        return invalidatedByBiometricEnrollment;
    }

    public boolean isStrongBoxBacked() {
        ApiLevel.requireMember(28, "KeyGenParameterSpec.isStrongBoxBacked()");
        return strongBoxBacked;
    }

    public boolean isUnlockedDeviceRequired() {
        ApiLevel.requireMember(28, "KeyGenParameterSpec.isUnlockedDeviceRequired()");
        return unlockedDeviceRequired;
    }

    private static Date copy(Date date) {
        return date == null ? null : new Date(date.getTime());
    }

    private static String[] copy(String[] values) {
        return values == null ? null : values.clone();
    }

    private static String[] copyOrEmpty(String[] values) {
        return values == null ? new String[0] : values.clone();
    }

    public static final class Builder {
        private final String keystoreAlias;
        private int purposes;
        private int keySize = -1;
        private AlgorithmParameterSpec algorithmParameterSpec;
        private X500Principal certificateSubject;
        private BigInteger certificateSerialNumber;
        private Date certificateNotBefore;
        private Date certificateNotAfter;
        private Date keyValidityStart;
        private Date keyValidityForOriginationEnd;
        private Date keyValidityForConsumptionEnd;
        private String[] digests;
        private String[] encryptionPaddings;
        private String[] signaturePaddings;
        private String[] blockModes;
        private boolean randomizedEncryptionRequired = true;
        private boolean userAuthenticationRequired;
        // Until API 30 a key bound to authentication is for each use unless a duration is set.
        private int userAuthenticationValidityDurationSeconds = ApiLevel.atLeast(30) ? 0 : -1;
        private int userAuthenticationType = KeyProperties.AUTH_BIOMETRIC_STRONG;
        private boolean userPresenceRequired;
        private byte[] attestationChallenge;
        private boolean userAuthenticationValidWhileOnBody;
        private boolean invalidatedByBiometricEnrollment = true;
        private boolean strongBoxBacked;
        private boolean userConfirmationRequired;
        private boolean unlockedDeviceRequired;

        public Builder(String keystoreAlias, int purposes) {
            ApiLevel.requireClass(23, "android.security.keystore.KeyGenParameterSpec$Builder");
            if (keystoreAlias == null) {
                throw new NullPointerException("keystoreAlias == null");
            }
            if (keystoreAlias.isEmpty()) {
                throw new IllegalArgumentException("keystoreAlias must not be empty");
            }
            this.keystoreAlias = keystoreAlias;
            this.purposes = purposes;
        }

        public Builder(KeyGenParameterSpec sourceSpec) {
            ApiLevel.requireMember(31, "KeyGenParameterSpec.Builder(KeyGenParameterSpec)");
            this.keystoreAlias = sourceSpec.keystoreAlias;
            purposes = sourceSpec.purposes;
            keySize = sourceSpec.keySize;
            algorithmParameterSpec = sourceSpec.algorithmParameterSpec;
            certificateSubject = sourceSpec.certificateSubject;
            certificateSerialNumber = sourceSpec.certificateSerialNumber;
            certificateNotBefore = sourceSpec.certificateNotBefore;
            certificateNotAfter = sourceSpec.certificateNotAfter;
            keyValidityStart = sourceSpec.keyValidityStart;
            keyValidityForOriginationEnd = sourceSpec.keyValidityForOriginationEnd;
            keyValidityForConsumptionEnd = sourceSpec.keyValidityForConsumptionEnd;
            digests = sourceSpec.digests;
            encryptionPaddings = sourceSpec.encryptionPaddings;
            signaturePaddings = sourceSpec.signaturePaddings;
            blockModes = sourceSpec.blockModes;
            randomizedEncryptionRequired = sourceSpec.randomizedEncryptionRequired;
            userAuthenticationRequired = sourceSpec.userAuthenticationRequired;
            userAuthenticationValidityDurationSeconds = sourceSpec.userAuthenticationValidityDurationSeconds;
            userAuthenticationType = sourceSpec.userAuthenticationType;
            userPresenceRequired = sourceSpec.userPresenceRequired;
            attestationChallenge = sourceSpec.attestationChallenge;
            userAuthenticationValidWhileOnBody = sourceSpec.userAuthenticationValidWhileOnBody;
            invalidatedByBiometricEnrollment = sourceSpec.invalidatedByBiometricEnrollment;
            strongBoxBacked = sourceSpec.strongBoxBacked;
            userConfirmationRequired = sourceSpec.userConfirmationRequired;
            unlockedDeviceRequired = sourceSpec.unlockedDeviceRequired;
        }

        public Builder setKeySize(int keySize) {
            if (keySize < 0) {
                throw new IllegalArgumentException("keySize < 0");
            }
            this.keySize = keySize;
            return this;
        }

        public Builder setAlgorithmParameterSpec(AlgorithmParameterSpec spec) {
            if (spec == null) {
                throw new NullPointerException("spec == null");
            }
            algorithmParameterSpec = spec;
            return this;
        }

        public Builder setCertificateSubject(X500Principal subject) {
            if (subject == null) {
                throw new NullPointerException("subject == null");
            }
            certificateSubject = subject;
            return this;
        }

        public Builder setCertificateSerialNumber(BigInteger serialNumber) {
            if (serialNumber == null) {
                throw new NullPointerException("serialNumber == null");
            }
            certificateSerialNumber = serialNumber;
            return this;
        }

        public Builder setCertificateNotBefore(Date date) {
            if (date == null) {
                throw new NullPointerException("date == null");
            }
            certificateNotBefore = copy(date);
            return this;
        }

        public Builder setCertificateNotAfter(Date date) {
            if (date == null) {
                throw new NullPointerException("date == null");
            }
            certificateNotAfter = copy(date);
            return this;
        }

        public Builder setKeyValidityStart(Date startDate) {
            keyValidityStart = copy(startDate);
            return this;
        }

        public Builder setKeyValidityEnd(Date endDate) {
            setKeyValidityForOriginationEnd(endDate);
            setKeyValidityForConsumptionEnd(endDate);
            return this;
        }

        public Builder setKeyValidityForOriginationEnd(Date endDate) {
            keyValidityForOriginationEnd = copy(endDate);
            return this;
        }

        public Builder setKeyValidityForConsumptionEnd(Date endDate) {
            keyValidityForConsumptionEnd = copy(endDate);
            return this;
        }

        public Builder setDigests(String... digests) {
            this.digests = copy(digests);
            return this;
        }

        public Builder setEncryptionPaddings(String... paddings) {
            encryptionPaddings = copy(paddings);
            return this;
        }

        public Builder setSignaturePaddings(String... paddings) {
            signaturePaddings = copy(paddings);
            return this;
        }

        public Builder setBlockModes(String... blockModes) {
            this.blockModes = copy(blockModes);
            return this;
        }

        public Builder setRandomizedEncryptionRequired(boolean required) {
            randomizedEncryptionRequired = required;
            return this;
        }

        public Builder setUserAuthenticationRequired(boolean required) {
            userAuthenticationRequired = required;
            return this;
        }

        public Builder setUserConfirmationRequired(boolean required) {
            ApiLevel.requireMember(28, "KeyGenParameterSpec.Builder.setUserConfirmationRequired(boolean)");
            userConfirmationRequired = required;
            return this;
        }

        /**
         * -1: every use needs a biometric authentication; from 1 on: any authentication of the
         * last seconds will do. Deprecated from API 30 for setUserAuthenticationParameters.
         */
        @Deprecated
        public Builder setUserAuthenticationValidityDurationSeconds(int seconds) {
            if (seconds < -1) {
                throw new IllegalArgumentException("seconds must be -1 or larger");
            }
            if (!ApiLevel.atLeast(30)) {
                userAuthenticationValidityDurationSeconds = seconds;
                userAuthenticationType = seconds == -1 ? KeyProperties.AUTH_BIOMETRIC_STRONG
                        : KeyProperties.AUTH_BIOMETRIC_STRONG | KeyProperties.AUTH_DEVICE_CREDENTIAL;
                return this;
            }
            if (seconds == -1) {
                return setUserAuthenticationParameters(0, KeyProperties.AUTH_BIOMETRIC_STRONG);
            }
            return setUserAuthenticationParameters(seconds,
                    KeyProperties.AUTH_DEVICE_CREDENTIAL | KeyProperties.AUTH_BIOMETRIC_STRONG);
        }

        /** timeout 0: every use needs an authentication; type: KeyProperties.AUTH_ flags. */
        public Builder setUserAuthenticationParameters(int timeout, int type) {
            ApiLevel.requireMember(30, "KeyGenParameterSpec.Builder.setUserAuthenticationParameters(int, int)");
            if (timeout < 0) {
                throw new IllegalArgumentException("timeout must be 0 or larger");
            }
            userAuthenticationValidityDurationSeconds = timeout;
            userAuthenticationType = type;
            return this;
        }

        public Builder setUserPresenceRequired(boolean required) {
            ApiLevel.requireMember(28, "KeyGenParameterSpec.Builder.setUserPresenceRequired(boolean)");
            userPresenceRequired = required;
            return this;
        }

        public Builder setAttestationChallenge(byte[] attestationChallenge) {
            ApiLevel.requireMember(24, "KeyGenParameterSpec.Builder.setAttestationChallenge(byte[])");
            this.attestationChallenge = attestationChallenge == null ? null : attestationChallenge.clone();
            return this;
        }

        public Builder setUserAuthenticationValidWhileOnBody(boolean remainsValid) {
            ApiLevel.requireMember(24, "KeyGenParameterSpec.Builder.setUserAuthenticationValidWhileOnBody(boolean)");
            userAuthenticationValidWhileOnBody = remainsValid;
            return this;
        }

        public Builder setInvalidatedByBiometricEnrollment(boolean invalidateKey) {
            ApiLevel.requireMember(24, "KeyGenParameterSpec.Builder.setInvalidatedByBiometricEnrollment(boolean)");
            invalidatedByBiometricEnrollment = invalidateKey;
            return this;
        }

        public Builder setIsStrongBoxBacked(boolean isStrongBoxBacked) {
            ApiLevel.requireMember(28, "KeyGenParameterSpec.Builder.setIsStrongBoxBacked(boolean)");
            strongBoxBacked = isStrongBoxBacked;
            return this;
        }

        public Builder setUnlockedDeviceRequired(boolean unlockedDeviceRequired) {
            ApiLevel.requireMember(28, "KeyGenParameterSpec.Builder.setUnlockedDeviceRequired(boolean)");
            this.unlockedDeviceRequired = unlockedDeviceRequired;
            return this;
        }

        public KeyGenParameterSpec build() {
            return new KeyGenParameterSpec(this);
        }
    }
}
