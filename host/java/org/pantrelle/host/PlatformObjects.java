// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.KeyStoreException;
import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;

/**
 * Makes the Android objects whose constructors the platform keeps to itself (KeyInfo and
 * android.security.KeyStoreException): the stand-ins keep them package-private, so that their
 * public members are exactly the platform's.
 */
final class PlatformObjects {
    private PlatformObjects() {
    }

    static <T> T create(Class<T> type, Class<?>[] parameterTypes, Object... arguments) {
        try {
            Constructor<T> constructor = type.getDeclaredConstructor(parameterTypes);
            constructor.setAccessible(true);
            return constructor.newInstance(arguments);
        } catch (InvocationTargetException e) {
            if (e.getCause() instanceof RuntimeException runtime) {
                throw runtime;
            }
            throw new IllegalStateException("cannot make a " + type.getName(), e.getCause());
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException("cannot make a " + type.getName(), e);
        }
    }

    /** A key store failure that trying again later may cure, as a busy key store gives. */
    static KeyStoreException transientFailure(String message) {
        return create(KeyStoreException.class, new Class<?>[] {int.class, String.class, boolean.class, boolean.class},
                KeyStoreException.ERROR_INTERNAL_SYSTEM_ERROR, message, true, true);
    }

    /** A key used for what it was not made for. */
    static KeyStoreException incorrectUsage(String message) {
        return create(KeyStoreException.class, new Class<?>[] {int.class, String.class, boolean.class, boolean.class},
                KeyStoreException.ERROR_INCORRECT_USAGE, message, false, false);
    }

    static KeyStoreException userAuthenticationRequired(String message) {
        return create(KeyStoreException.class, new Class<?>[] {int.class, String.class, boolean.class, boolean.class},
                KeyStoreException.ERROR_USER_AUTHENTICATION_REQUIRED, message, false, false);
    }
}
