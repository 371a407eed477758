// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** The store of location ":memory:": one per process, shared by every KeyStore loaded on it. */
final class MemoryEntryStore implements EntryStore {
    static final MemoryEntryStore INSTANCE = new MemoryEntryStore();

    private final Map<String, StoredEntry> entries = new HashMap<>();

    private MemoryEntryStore() {
    }

    @Override
    public void open() {
    }

    @Override
    public synchronized boolean contains(String alias) {
        return entries.containsKey(alias);
    }

    @Override
    public synchronized StoredEntry read(String alias) {
        return entries.get(alias);
    }

    @Override
    public synchronized void delete(String alias) {
        entries.remove(alias);
    }

    @Override
    public synchronized List<String> aliases() {
        return new ArrayList<>(entries.keySet());
    }

    @Override
    public synchronized void store(StoredEntry entry) {
        entries.put(entry.alias(), entry);
    }
}
