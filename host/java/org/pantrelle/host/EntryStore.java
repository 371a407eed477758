// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.security.KeyStoreException;
import java.util.List;
import java.util.function.Supplier;

/** Where the entries of KeyStore "AndroidKeyStore" live: a directory, or the process's memory. */
interface EntryStore {
    boolean contains(String alias);

    /** The entry, or null when the alias has none; an entry that cannot be read throws. */
    StoredEntry read(String alias) throws KeyStoreException;

    /** Removing an alias that has no entry is no error, as on the platform. */
    void delete(String alias) throws KeyStoreException;

    /**
     * Every alias in the store, except those whose file is too damaged to name its alias. The
     * only operation whose cost grows with the number of entries.
     */
    List<String> aliases() throws KeyStoreException;

    /**
     * Stores the entry that create makes, unless the alias already has one when the store's
     * lock is taken: then that entry is kept and returned. Another process may have created it
     * after this one last looked, and may already have stored a payload encrypted for its key.
     */
    StoredEntry storeIfAbsent(String alias, Supplier<StoredEntry> create) throws KeyStoreException;
}
