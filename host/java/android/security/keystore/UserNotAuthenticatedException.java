// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.security.keystore;

import java.security.InvalidKeyException;

/** The key cannot be used until the user authenticates (API 23). */
public class UserNotAuthenticatedException extends InvalidKeyException {
    private static final long serialVersionUID = 1L;

    public UserNotAuthenticatedException() {
        super();
    }

    public UserNotAuthenticatedException(String message) {
        super(message);
    }

    public UserNotAuthenticatedException(String message, Throwable cause) {
        super(message, cause);
    }
}
