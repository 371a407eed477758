// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.security;

import android.content.Context;
import java.math.BigInteger;
import java.security.NoSuchAlgorithmException;
import java.security.spec.AlgorithmParameterSpec;
import java.security.spec.DSAParameterSpec;
import java.security.spec.RSAKeyGenParameterSpec;
import java.util.Date;
import javax.security.auth.x500.X500Principal;
import org.pantrelle.device.ApiLevel;

/**
 * What KeyPairGenerator "RSA" of "AndroidKeyStore" makes: the alias to store the pair under
 * and the fields of its self-signed certificate, and from API 19 the key's type ("RSA", "EC",
 * "DSA"), size and algorithm parameters. Argument checks and their messages are the platform's,
 * so that code tested here fails the same way on a device.
 */
public final class KeyPairGeneratorSpec implements AlgorithmParameterSpec {
    private static final String DEFAULT_KEY_TYPE = "RSA";
    /** The platform key store's flag of an entry kept encrypted at rest. */
    private static final int FLAG_ENCRYPTED = 1;

    private final Context context;
    private final String keystoreAlias;
    private final String keyType;
    private final int keySize;
    private final AlgorithmParameterSpec spec;
    private final X500Principal subjectDN;
    private final BigInteger serialNumber;
    private final Date startDate;
    private final Date endDate;
    private final int flags;

    /** The key pair the platform's API 18 made: RSA of 2048 bits; flags as below. */
    public KeyPairGeneratorSpec(Context context, String keyStoreAlias, X500Principal subjectDN,
                                BigInteger serialNumber, Date startDate, Date endDate, int flags) {
        this(context, keyStoreAlias, DEFAULT_KEY_TYPE, -1, null, subjectDN, serialNumber, startDate, endDate,
                flags);
    }

    /**
     * The platform's constructor from API 19: keySize -1 takes the type's default, spec may be
     * null; flags 1 for a pair kept encrypted at rest, else 0.
     */
    public KeyPairGeneratorSpec(Context context, String keyStoreAlias, String keyType, int keySize,
                                AlgorithmParameterSpec spec, X500Principal subjectDN, BigInteger serialNumber,
                                Date startDate, Date endDate, int flags) {
        if (context == null) {
            throw new IllegalArgumentException("context == null");
        }
        if (keyStoreAlias == null || keyStoreAlias.isEmpty()) {
            throw new IllegalArgumentException("keyStoreAlias must not be empty");
        }
        if (subjectDN == null) {
            throw new IllegalArgumentException("subjectDN == null");
        }
        if (serialNumber == null) {
            throw new IllegalArgumentException("serialNumber == null");
        }
        if (startDate == null) {
            throw new IllegalArgumentException("startDate == null");
        }
        if (endDate == null) {
            throw new IllegalArgumentException("endDate == null");
        }
        if (endDate.before(startDate)) {
            throw new IllegalArgumentException("endDate < startDate");
        }
        KeyType type = KeyType.of(keyType);
        if (type == null) {
            throw new IllegalArgumentException("Invalid key type " + keyType);
        }
        int size = keySize != -1 ? keySize
                : spec instanceof RSAKeyGenParameterSpec rsaSpec ? rsaSpec.getKeysize() : type.defaultSize;
        // From API 23 the generator checks the key, not this KeyPairGeneratorSpec.
        if (!ApiLevel.atLeast(23)) {
            checkParameterSpec(type, size, spec);
            if (size < type.minimumSize || size > type.maximumSize) {
                throw new IllegalArgumentException(type.name() + " keys must be >= " + type.minimumSize + " and <= "
                        + type.maximumSize);
            }
        }
        this.context = context;
        this.keystoreAlias = keyStoreAlias;
        this.keyType = keyType;
        this.keySize = size;
        this.spec = spec;
        this.subjectDN = subjectDN;
        this.serialNumber = serialNumber;
        // Date is mutable: a caller changing its object later must not change this KeyPairGeneratorSpec.
        this.startDate = new Date(startDate.getTime());
        this.endDate = new Date(endDate.getTime());
        this.flags = flags;
    }

    /** The key types of the platform's key store from API 19, with its sizes in bits. */
    private enum KeyType {
        RSA(2048, 512, 8192),
        DSA(1024, 512, 8192),
        EC(256, 192, 521);

        final int defaultSize;
        final int minimumSize;
        final int maximumSize;

        KeyType(int defaultSize, int minimumSize, int maximumSize) {
            this.defaultSize = defaultSize;
            this.minimumSize = minimumSize;
            this.maximumSize = maximumSize;
        }

        /** The platform matches the name in any case; null for one it does not hold (DSA from API 23). */
        static KeyType of(String name) {
            for (KeyType type : values()) {
                if (type.name().equalsIgnoreCase(name) && (type != DSA || !ApiLevel.atLeast(23))) {
                    return type;
                }
            }
            return null;
        }
    }

    private static void checkParameterSpec(KeyType type, int keySize, AlgorithmParameterSpec spec) {
        if (spec == null) {
            return;
        }
        if (type == KeyType.DSA && !(spec instanceof DSAParameterSpec)) {
            throw new IllegalArgumentException("DSA keys must have DSAParameterSpec specified");
        }
        if (type == KeyType.RSA) {
            if (!(spec instanceof RSAKeyGenParameterSpec rsaSpec)) {
                throw new IllegalArgumentException("RSA may only use RSAKeyGenParameterSpec");
            }
            if (keySize != rsaSpec.getKeysize()) {
                throw new IllegalArgumentException("RSA key size must match: " + keySize + " vs "
                        + rsaSpec.getKeysize());
            }
        }
    }

    public Context getContext() {
        return context;
    }

    public String getKeystoreAlias() {
        return keystoreAlias;
    }

    public String getKeyType() {
        ApiLevel.requireMember(19, "KeyPairGeneratorSpec.getKeyType()");
        return keyType;
    }

    public int getKeySize() {
        ApiLevel.requireMember(19, "KeyPairGeneratorSpec.getKeySize()");
        return keySize;
    }

    public AlgorithmParameterSpec getAlgorithmParameterSpec() {
        ApiLevel.requireMember(19, "KeyPairGeneratorSpec.getAlgorithmParameterSpec()");
        return spec;
    }

    public X500Principal getSubjectDN() {
        return subjectDN;
    }

    public BigInteger getSerialNumber() {
        return serialNumber;
    }

    public Date getStartDate() {
        return new Date(startDate.getTime());
    }

    public Date getEndDate() {
        return new Date(endDate.getTime());
    }

    /** The platform's own, hidden from applications. */
    int getFlags() {
        return flags;
    }

    public boolean isEncryptionRequired() {
        return (flags & FLAG_ENCRYPTED) != 0;
    }

    public static final class Builder {
        private final Context context;
        private String keystoreAlias;
        private String keyType = DEFAULT_KEY_TYPE;
        private int keySize = -1;
        private AlgorithmParameterSpec spec;
        private X500Principal subjectDN;
        private BigInteger serialNumber;
        private Date startDate;
        private Date endDate;
        private int flags;

        public Builder(Context context) {
            if (context == null) {
                throw new NullPointerException("context == null");
            }
            this.context = context;
        }

        public Builder setAlias(String alias) {
            if (alias == null) {
                throw new NullPointerException("alias == null");
            }
            keystoreAlias = alias;
            return this;
        }

        public Builder setKeyType(String keyType) throws NoSuchAlgorithmException {
            ApiLevel.requireMember(19, "KeyPairGeneratorSpec.Builder.setKeyType(String)");
            if (keyType == null) {
                throw new NullPointerException("keyType == null");
            }
            if (KeyType.of(keyType) == null) {
                throw new NoSuchAlgorithmException("Unsupported key type: " + keyType);
            }
            this.keyType = keyType;
            return this;
        }

        public Builder setKeySize(int keySize) {
            ApiLevel.requireMember(19, "KeyPairGeneratorSpec.Builder.setKeySize(int)");
            if (keySize < 0) {
                throw new IllegalArgumentException("keySize < 0");
            }
            this.keySize = keySize;
            return this;
        }

        public Builder setAlgorithmParameterSpec(AlgorithmParameterSpec spec) {
            ApiLevel.requireMember(19,
                    "KeyPairGeneratorSpec.Builder.setAlgorithmParameterSpec(AlgorithmParameterSpec)");
            if (spec == null) {
                throw new NullPointerException("spec == null");
            }
            this.spec = spec;
            return this;
        }

        public Builder setSubject(X500Principal subject) {
            if (subject == null) {
                throw new NullPointerException("subject == null");
            }
            subjectDN = subject;
            return this;
        }

        public Builder setSerialNumber(BigInteger serialNumber) {
            if (serialNumber == null) {
                throw new NullPointerException("serialNumber == null");
            }
            this.serialNumber = serialNumber;
            return this;
        }

        public Builder setStartDate(Date startDate) {
            if (startDate == null) {
                throw new NullPointerException("startDate == null");
            }
            this.startDate = startDate;
            return this;
        }

        public Builder setEndDate(Date endDate) {
            if (endDate == null) {
                throw new NullPointerException("endDate == null");
            }
            this.endDate = endDate;
            return this;
        }

        /** The pair is kept encrypted at rest; generating it then needs a secure lock screen. */
        public Builder setEncryptionRequired() {
            flags |= FLAG_ENCRYPTED;
            return this;
        }

        public KeyPairGeneratorSpec build() {
            return new KeyPairGeneratorSpec(context, keystoreAlias, keyType, keySize, spec, subjectDN, serialNumber,
                    startDate, endDate, flags);
        }
    }
}
