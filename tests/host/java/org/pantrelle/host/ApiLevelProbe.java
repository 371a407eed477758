// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

/** Prints the level a fresh JVM plays, or what refused it, for ApiLevelTest's child processes. */
public final class ApiLevelProbe {
    private ApiLevelProbe() {
    }

    public static void main(String[] arguments) {
        try {
            System.out.print(ApiLevel.get());
        } catch (IllegalStateException e) {
            System.out.print("refused");
        }
    }
}
