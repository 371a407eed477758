// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.io.PrintWriter;
import java.io.StringWriter;

/**
 * The text that the JNI's ExceptionDescribe prints for a throwable, which a device writes to its
 * system log and the host's native side gives to its own log.
 */
public final class ExceptionDescription {
    private ExceptionDescription() {
    }

    /**
     * "Exception in thread" with the calling thread's name, then the throwable's stack trace, as
     * the VM prints them, without the final line break; null for a ThreadDeath, of which the VM
     * prints nothing.
     */
    public static String of(Throwable throwable) {
        if (throwable instanceof ThreadDeath) {
            return null;
        }
        final StringWriter text = new StringWriter();
        text.write("Exception in thread \"" + Thread.currentThread().getName() + "\" ");
        try (PrintWriter writer = new PrintWriter(text)) {
            throwable.printStackTrace(writer);
        }
        return text.toString().stripTrailing();
    }
}
