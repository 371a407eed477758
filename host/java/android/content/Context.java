// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.content;

/**
 * The host's stand-in for Android's Context: code written for the platform passes a context on,
 * and reaches the application's context from any other, as on a device.
 */
public abstract class Context {
    /** The context of the process's application, which outlives every activity. */
    public abstract Context getApplicationContext();
}
