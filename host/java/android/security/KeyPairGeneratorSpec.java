// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.security;

import android.content.Context;
import java.math.BigInteger;
import java.security.spec.AlgorithmParameterSpec;
import java.util.Date;
import javax.security.auth.x500.X500Principal;

/**
 * What KeyPairGenerator "RSA" of "AndroidKeyStore" makes: the alias to store the pair under
 * and the fields of its self-signed certificate. Argument checks and their messages are the
 * platform's, so that code tested here fails the same way on a device.
 */
public final class KeyPairGeneratorSpec implements AlgorithmParameterSpec {
    private static final String KEY_TYPE = "RSA";
    private static final int KEY_SIZE = 2048;
    /** The platform key store's flag of an entry kept encrypted at rest. */
    private static final int FLAG_ENCRYPTED = 1;

    private final Context context;
    private final String keystoreAlias;
    private final X500Principal subjectDN;
    private final BigInteger serialNumber;
    private final Date startDate;
    private final Date endDate;
    private final int flags;

    /** flags: 1 for a pair kept encrypted at rest, else 0, as the platform's constructor takes them. */
    public KeyPairGeneratorSpec(Context context, String keyStoreAlias, X500Principal subjectDN,
                                BigInteger serialNumber, Date startDate, Date endDate, int flags) {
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
        this.context = context;
        this.keystoreAlias = keyStoreAlias;
        this.subjectDN = subjectDN;
        this.serialNumber = serialNumber;
        // Date is mutable: a caller changing its object later must not change this KeyPairGeneratorSpec.
        this.startDate = new Date(startDate.getTime());
        this.endDate = new Date(endDate.getTime());
        this.flags = flags;
    }

    public Context getContext() {
        return context;
    }

    public String getKeystoreAlias() {
        return keystoreAlias;
    }

    public String getKeyType() {
        return KEY_TYPE;
    }

    public int getKeySize() {
        return KEY_SIZE;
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

    public boolean isEncryptionRequired() {
        return (flags & FLAG_ENCRYPTED) != 0;
    }

    public static final class Builder {
        private final Context context;
        private String keystoreAlias;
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
            return new KeyPairGeneratorSpec(context, keystoreAlias, subjectDN, serialNumber, startDate, endDate,
                    flags);
        }
    }
}
