// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

/**
 * The VM's handlers of the signals it uses itself, which the host's native side keeps and puts
 * back where a test framework's crash handler replaced them.
 */
final class VmSignals {
    private static volatile boolean registered;

    private VmSignals() {
    }

    /** Called by the native side once it has registered its method. */
    static void markRegistered() {
        registered = true;
    }

    /** Puts the VM's handlers back where another handler replaced them; nothing without the native side. */
    static void keepInFront() {
        if (registered) {
            restoreHandlers();
        }
    }

    private static native void restoreHandlers();
}
