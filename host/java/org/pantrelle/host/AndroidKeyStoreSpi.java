// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.security.Key;
import java.security.KeyStore;
import java.security.KeyStoreException;
import java.security.KeyStoreSpi;
import java.security.ProviderException;
import java.security.UnrecoverableKeyException;
import java.security.cert.Certificate;
import java.util.Collections;
import java.util.Date;
import java.util.Enumeration;

/**
 * KeyStore "AndroidKeyStore": the key pairs made by KeyPairGenerator "RSA" of the same provider,
 * each a private key with its self-signed certificate. Entries are written by the generator and
 * removed by deleteEntry; this store takes no keys from outside, as on the platform for RSA pairs
 * made with a KeyPairGeneratorSpec.
 */
public final class AndroidKeyStoreSpi extends KeyStoreSpi {
    private EntryStore store;

    @Override
    public void engineLoad(InputStream stream, char[] password) throws IOException {
        if (stream != null) {
            throw new IllegalArgumentException("InputStream not supported");
        }
        if (password != null) {
            throw new IllegalArgumentException("password not supported");
        }
        if (Faults.keyStoreLoadFails()) {
            throw new IOException("loading the key store fails (fault switched on)");
        }
        store = HostKeyStore.open(HostKeyStore.location());
    }

    @Override
    public void engineLoad(KeyStore.LoadStoreParameter param) throws IOException {
        if (param != null) {
            throw new IllegalArgumentException("LoadStoreParameter not supported");
        }
        engineLoad(null, null);
    }

    /** The JDK's default refuses a null protection parameter, which is what callers pass here. */
    @Override
    public KeyStore.Entry engineGetEntry(String alias, KeyStore.ProtectionParameter protParam)
            throws KeyStoreException {
        StoredEntry entry = store.read(alias);
        if (entry == null) {
            return null;
        }
        return new KeyStore.PrivateKeyEntry(entry.privateKey(), new Certificate[] {entry.certificate()});
    }

    @Override
    public boolean engineEntryInstanceOf(String alias, Class<? extends KeyStore.Entry> entryClass) {
        return entryClass == KeyStore.PrivateKeyEntry.class && store.contains(alias);
    }

    @Override
    public Key engineGetKey(String alias, char[] password) throws UnrecoverableKeyException {
        try {
            StoredEntry entry = store.read(alias);
            return entry == null ? null : entry.privateKey();
        } catch (KeyStoreException e) {
            UnrecoverableKeyException unrecoverable = new UnrecoverableKeyException(e.getMessage());
            unrecoverable.initCause(e);
            throw unrecoverable;
        }
    }

    @Override
    public Certificate[] engineGetCertificateChain(String alias) {
        StoredEntry entry = readUnchecked(alias);
        return entry == null ? null : new Certificate[] {entry.certificate()};
    }

    @Override
    public Certificate engineGetCertificate(String alias) {
        StoredEntry entry = readUnchecked(alias);
        return entry == null ? null : entry.certificate();
    }

    @Override
    public Date engineGetCreationDate(String alias) {
        StoredEntry entry = readUnchecked(alias);
        return entry == null ? null : entry.creationDate();
    }

    @Override
    public void engineSetKeyEntry(String alias, Key key, char[] password, Certificate[] chain)
            throws KeyStoreException {
        throw new KeyStoreException("entries are made by KeyPairGenerator \"RSA\" of AndroidKeyStore");
    }

    @Override
    public void engineSetKeyEntry(String alias, byte[] key, Certificate[] chain) throws KeyStoreException {
        throw new KeyStoreException("entries are made by KeyPairGenerator \"RSA\" of AndroidKeyStore");
    }

    @Override
    public void engineSetCertificateEntry(String alias, Certificate cert) throws KeyStoreException {
        throw new KeyStoreException("AndroidKeyStore holds no certificate entries");
    }

    @Override
    public void engineDeleteEntry(String alias) throws KeyStoreException {
        store.delete(alias);
    }

    @Override
    public Enumeration<String> engineAliases() {
        return Collections.enumeration(listAliases());
    }

    @Override
    public boolean engineContainsAlias(String alias) {
        return store.contains(alias);
    }

    @Override
    public int engineSize() {
        return listAliases().size();
    }

    @Override
    public boolean engineIsKeyEntry(String alias) {
        return store.contains(alias);
    }

    @Override
    public boolean engineIsCertificateEntry(String alias) {
        return false;
    }

    @Override
    public String engineGetCertificateAlias(Certificate cert) {
        for (String alias : listAliases()) {
            StoredEntry entry = readUnchecked(alias);
            if (entry != null && entry.certificate().equals(cert)) {
                return alias;
            }
        }
        return null;
    }

    /** Every change is already on disk when it returns; there is nothing to write out. */
    @Override
    public void engineStore(OutputStream stream, char[] password) {
        throw new UnsupportedOperationException("AndroidKeyStore cannot be stored to a stream");
    }

    /** For the KeyStore methods that declare no failure but an unreadable entry. */
    private StoredEntry readUnchecked(String alias) {
        try {
            return store.read(alias);
        } catch (KeyStoreException e) {
            throw new ProviderException(e.getMessage(), e);
        }
    }

    private java.util.List<String> listAliases() {
        try {
            return store.aliases();
        } catch (KeyStoreException e) {
            throw new ProviderException(e.getMessage(), e);
        }
    }
}
