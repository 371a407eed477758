// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.nio.file.Path;
import java.security.KeyStoreException;
import java.security.ProviderException;

/**
 * Where KeyStore "AndroidKeyStore" keeps its entries: a directory, or ":memory:" for a store
 * that lives only as long as the process. A KeyStore reads the location when it is loaded.
 */
public final class HostKeyStore {
    public static final String MEMORY = ":memory:";

    private static volatile String location;

    private HostKeyStore() {
    }

    /** A directory or ":memory:"; null or empty goes back to the default. */
    public static void setLocation(String directoryOrMemory) {
        location = directoryOrMemory == null || directoryOrMemory.isEmpty() ? null : directoryOrMemory;
    }

    /**
     * The location set, else $PANTRELLE_HOST_KEYSTORE, else pantrelle/host-keystore in the
     * user's data directory ($XDG_DATA_HOME, else ~/.local/share).
     */
    public static String location() {
        String chosen = location;
        if (chosen != null) {
            return chosen;
        }
        String fromEnvironment = System.getenv("PANTRELLE_HOST_KEYSTORE");
        if (fromEnvironment != null && !fromEnvironment.isEmpty()) {
            return fromEnvironment;
        }
        return dataHome().resolve("pantrelle").resolve("host-keystore").toString();
    }

    /**
     * Removes every entry of the store at location(), as removing the secure lock screen does to
     * the key store on the platform's API 18 to 22.
     */
    public static void wipe() throws KeyStoreException {
        EntryStore store = open(location());
        for (String alias : store.aliases()) {
            store.delete(alias);
        }
    }

    /**
     * Keeps what a generator made in the store at location(), in place of whatever its alias
     * held; what names it in the failure ("key", "key pair").
     */
    static EntryStore storeGenerated(StoredEntry entry, String what) {
        EntryStore store = open(location());
        try {
            store.store(entry);
        } catch (KeyStoreException e) {
            throw new ProviderException("cannot store the generated " + what, e);
        }
        return store;
    }

    static EntryStore open(String location) {
        return MEMORY.equals(location) ? MemoryEntryStore.INSTANCE : DirectoryEntryStore.open(Path.of(location));
    }

    private static Path dataHome() {
        // XDG base directory rules ignore a relative XDG_DATA_HOME.
        String xdgDataHome = System.getenv("XDG_DATA_HOME");
        if (xdgDataHome != null && Path.of(xdgDataHome).isAbsolute()) {
            return Path.of(xdgDataHome);
        }
        // $HOME, as the XDG base directory rules say, so that a test that points it
        // elsewhere keeps its keys there; the JVM's user.home comes from the password database.
        String home = System.getenv("HOME");
        if (home == null || !Path.of(home).isAbsolute()) {
            home = System.getProperty("user.home");
        }
        return Path.of(home, ".local", "share");
    }
}
