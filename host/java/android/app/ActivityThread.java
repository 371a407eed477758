// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.app;

import android.content.Context;

/**
 * Keeps the process's one application and its system services, as a device's runtime does under
 * the same name: an activity reaches its application here, and the host's entry points hand the
 * same one out.
 */
public final class ActivityThread {
    private static final Application APPLICATION = new Application();
    private static final KeyguardManager KEYGUARD = new KeyguardManager();

    private ActivityThread() {
    }

    /** The process's application, which exists with or without an activity. */
    public static Application currentApplication() {
        return APPLICATION;
    }

    /** The system service of that name, the same for every context; null for one the host lacks. */
    public static Object systemService(String name) {
        return Context.KEYGUARD_SERVICE.equals(name) ? KEYGUARD : null;
    }
}
