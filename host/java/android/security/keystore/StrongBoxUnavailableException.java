// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.security.keystore;

import java.security.ProviderException;

/** The device has no StrongBox for a key that asked for one (API 28). */
public class StrongBoxUnavailableException extends ProviderException {
    private static final long serialVersionUID = 1L;

    public StrongBoxUnavailableException() {
        super();
    }

    public StrongBoxUnavailableException(String message) {
        super(message);
    }

    public StrongBoxUnavailableException(String message, Throwable cause) {
        super(message, cause);
    }

    public StrongBoxUnavailableException(Throwable cause) {
        super(cause);
    }
}
