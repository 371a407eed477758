// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.content;

/**
 * The host's stand-in for Android's Context: code written for the platform passes a context on,
 * and reaches the application's context and the system's services from any other, as on a device.
 */
public abstract class Context {
    /** The name of the keyguard service, an android.app.KeyguardManager. */
    public static final String KEYGUARD_SERVICE = "keyguard";

    /** The context of the process's application, which outlives every activity. */
    public abstract Context getApplicationContext();

    /** The system service of that name; null for one the host does not play. */
    public abstract Object getSystemService(String name);
}
