// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.security;

import android.content.Context;
import java.security.KeyStore.ProtectionParameter;

/**
 * How KeyStore "AndroidKeyStore" keeps an entry given to setEntry: for now, only whether it is
 * encrypted at rest, which needs a secure lock screen.
 */
public final class KeyStoreParameter implements ProtectionParameter {
    private final boolean encryptionRequired;

    private KeyStoreParameter(boolean encryptionRequired) {
        this.encryptionRequired = encryptionRequired;
    }

    public boolean isEncryptionRequired() {
        return encryptionRequired;
    }

    public static final class Builder {
        private boolean encryptionRequired;

        public Builder(Context context) {
            if (context == null) {
                throw new NullPointerException("context == null");
            }
        }

        public Builder setEncryptionRequired(boolean required) {
            encryptionRequired = required;
            return this;
        }

        public KeyStoreParameter build() {
            return new KeyStoreParameter(encryptionRequired);
        }
    }
}
