// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.io.IOException;
import java.security.KeyStoreException;
import java.util.List;

/** Where the entries of KeyStore "AndroidKeyStore" live: a directory, or the process's memory. */
interface EntryStore {
    /**
     * Makes the store ready, as loading a key store does; throws when it cannot hold entries
     * (a file or an unwritable place where its directory should be), as a broken key store fails.
     */
    void open() throws IOException;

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

    /** Stores the entry under its alias, replacing whatever the alias held, as the platform does. */
    void store(StoredEntry entry) throws KeyStoreException;
}
