// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.app;

/**
 * Keeps the process's one application, as a device's runtime does under the same name: an
 * activity reaches its application here, and the host's entry points hand the same one out.
 */
public final class ActivityThread {
    private static final Application APPLICATION = new Application();

    private ActivityThread() {
    }

    /** The process's application, which exists with or without an activity. */
    public static Application currentApplication() {
        return APPLICATION;
    }
}
