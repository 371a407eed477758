// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.device;

/**
 * The Android API level the host plays: one at a time, for the whole process. Classes and members
 * that the level does not have fail as on such a device (NoClassDefFoundError, NoSuchMethodError),
 * and the key store behaves as that level's does.
 *
 * The level is the one set, else $PANTRELLE_HOST_API_LEVEL, else DEFAULT. DEFAULT is 22, the era
 * whose KeyPairGeneratorSpec key store the host has always played: code that ran on the host
 * before levels existed sees the same key store, and API 18 to 22 behave alike here.
 */
public final class ApiLevel {
    public static final int DEFAULT = 22;
    /** The first level with "AndroidKeyStore". */
    public static final int MINIMUM = 18;
    public static final int MAXIMUM = 36;
    public static final String ENVIRONMENT_VARIABLE = "PANTRELLE_HOST_API_LEVEL";

    private static volatile int chosen;

    private ApiLevel() {
    }

    /** The level played now. An environment value that is no level throws IllegalStateException. */
    public static int get() {
        int level = chosen;
        if (level != 0) {
            return level;
        }
        String fromEnvironment = System.getenv(ENVIRONMENT_VARIABLE);
        if (fromEnvironment == null || fromEnvironment.isEmpty()) {
            return DEFAULT;
        }
        try {
            return checked(Integer.parseInt(fromEnvironment.trim()));
        } catch (IllegalArgumentException e) {
            throw new IllegalStateException(ENVIRONMENT_VARIABLE + " is " + fromEnvironment + ", not an API level from "
                    + MINIMUM + " to " + MAXIMUM, e);
        }
    }

    /** Plays level from now on; MINIMUM to MAXIMUM, else IllegalArgumentException. */
    public static void set(int level) {
        chosen = checked(level);
    }

    /** Back to the environment's level, or DEFAULT. */
    public static void reset() {
        chosen = 0;
    }

    public static boolean atLeast(int level) {
        return get() >= level;
    }

    /** A class that arrived with since, used at a lower level: the device has no such class. */
    public static void requireClass(int since, String binaryName) {
        if (!atLeast(since)) {
            throw new NoClassDefFoundError(binaryName.replace('.', '/'));
        }
    }

    /** A member that arrived with since, called at a lower level: the device has no such member. */
    public static void requireMember(int since, String member) {
        if (!atLeast(since)) {
            throw new NoSuchMethodError(member);
        }
    }

    private static int checked(int level) {
        if (level < MINIMUM || level > MAXIMUM) {
            throw new IllegalArgumentException("API level " + level + " is not from " + MINIMUM + " to " + MAXIMUM);
        }
        return level;
    }
}
