// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.security;

/**
 * A failure of the key store itself while generating or using a key (public from API 33), with
 * the platform's error codes. Only the platform makes these, so the constructor is not public;
 * the host's key store makes them by reflection.
 */
public class KeyStoreException extends Exception {
    private static final long serialVersionUID = 1L;

    public static final int ERROR_OTHER = 1;
    public static final int ERROR_USER_AUTHENTICATION_REQUIRED = 2;
    public static final int ERROR_KEYSTORE_UNINITIALIZED = 3;
    public static final int ERROR_INTERNAL_SYSTEM_ERROR = 4;
    public static final int ERROR_PERMISSION_DENIED = 5;
    public static final int ERROR_KEY_DOES_NOT_EXIST = 6;
    public static final int ERROR_KEY_CORRUPTED = 7;
    public static final int ERROR_ID_ATTESTATION_FAILURE = 8;
    public static final int ERROR_ATTESTATION_CHALLENGE_TOO_LARGE = 9;
    public static final int ERROR_KEYMINT_FAILURE = 10;
    public static final int ERROR_KEYSTORE_FAILURE = 11;
    public static final int ERROR_UNIMPLEMENTED = 12;
    public static final int ERROR_INCORRECT_USAGE = 13;
    public static final int ERROR_KEY_NOT_TEMPORALLY_VALID = 14;
    public static final int ERROR_KEY_OPERATION_EXPIRED = 15;
    public static final int ERROR_ATTESTATION_KEYS_UNAVAILABLE = 16;

    private final int numericErrorCode;
    private final boolean transientFailure;
    private final boolean systemError;

    KeyStoreException(int numericErrorCode, String message, boolean transientFailure, boolean systemError) {
        super(message);
        this.numericErrorCode = numericErrorCode;
        this.transientFailure = transientFailure;
        this.systemError = systemError;
    }

    /** One of the ERROR_ constants. */
    public int getNumericErrorCode() {
        return numericErrorCode;
    }

    /** Whether the same operation is likely to succeed when tried again later. */
    public boolean isTransientFailure() {
        return transientFailure;
    }

    /** Whether the failure lies with the device rather than with the key. */
    public boolean isSystemError() {
        return systemError;
    }

    /** Whether the user must authenticate before the key can be used. */
    public boolean requiresUserAuthentication() {
        return numericErrorCode == ERROR_USER_AUTHENTICATION_REQUIRED;
    }

    @Override
    public String toString() {
        return super.toString() + " (public error code: " + numericErrorCode + ")";
    }
}
