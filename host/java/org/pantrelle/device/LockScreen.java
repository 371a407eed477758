// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.device;

/**
 * Whether the device played has a secure lock screen (a PIN, pattern or password). The platform's
 * own classes ask it, the keyguard among them; the host's switches set it. A device has one until
 * a test says otherwise.
 */
public final class LockScreen {
    private static volatile boolean secure = true;

    private LockScreen() {
    }

    public static boolean isSecure() {
        return secure;
    }

    public static void setSecure(boolean isSecure) {
        secure = isSecure;
    }
}
