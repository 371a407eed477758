// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import android.security.KeyStoreParameter;
import android.security.keystore.KeyProperties;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.security.GeneralSecurityException;
import java.security.Key;
import java.security.KeyFactory;
import java.security.KeyStore;
import java.security.KeyStoreException;
import java.security.KeyStoreSpi;
import java.security.PrivateKey;
import java.security.ProviderException;
import java.security.UnrecoverableEntryException;
import java.security.UnrecoverableKeyException;
import java.security.cert.Certificate;
import java.security.cert.CertificateEncodingException;
import java.security.cert.CertificateException;
import java.security.cert.CertificateFactory;
import java.security.cert.X509Certificate;
import java.security.spec.PKCS8EncodedKeySpec;
import java.util.Collections;
import java.util.Date;
import java.util.Enumeration;
import java.util.List;
import java.util.Set;

/**
 * KeyStore "AndroidKeyStore", as the platform's behaves at the API level played: private key
 * entries, made by KeyPairGenerator "RSA" of the same provider or imported (RSA, EC and, up to
 * API 22, DSA keys in PKCS#8 with an X.509 chain), trusted certificate entries, and from API 23
 * the secret keys that KeyGenerator "AES" of the same provider makes. Every new entry replaces what its
 * alias held. Private keys never leave in the clear (see KeyStorePrivateKey), and certificates
 * name their subject and issuer as X500Principals (see KeyStoreCertificate).
 *
 * A null alias cannot name an entry: queries answer as for an absent alias, and operations that
 * would create an entry throw, whichever store is loaded.
 */
public final class AndroidKeyStoreSpi extends KeyStoreSpi {
    private static final Set<String> IMPORTABLE_ALGORITHMS = Set.of("RSA", "EC", "DSA");
    private static final String ENCRYPTION_NEEDS_LOCK_SCREEN =
            "Android keystore must be in initialized and unlocked state if encryption is required";

    private EntryStore store;

    @Override
    public void engineLoad(InputStream stream, char[] password) throws IOException {
        if (stream != null) {
            throw new IllegalArgumentException("InputStream not supported");
        }
        if (password != null) {
            throw new IllegalArgumentException("password not supported");
        }
        VmSignals.keepInFront();
        if (Faults.keyStoreLoadFails()) {
            throw new IOException("loading the key store fails (fault switched on)");
        }
        EntryStore opened = HostKeyStore.open(HostKeyStore.location());
        opened.open();
        store = opened;
    }

    @Override
    public void engineLoad(KeyStore.LoadStoreParameter param) throws IOException {
        if (param != null) {
            throw new IllegalArgumentException("LoadStoreParameter not supported");
        }
        engineLoad(null, null);
    }

    /**
     * The JDK's default refuses a null protection parameter, which is what callers pass here;
     * the platform takes null, or a password, which it ignores.
     */
    @Override
    public KeyStore.Entry engineGetEntry(String alias, KeyStore.ProtectionParameter protParam)
            throws KeyStoreException, UnrecoverableEntryException {
        StoredEntry entry = read(alias);
        if (entry == null) {
            return null;
        }
        if (entry.isCertificateEntry()) {
            return new KeyStore.TrustedCertificateEntry(KeyStoreCertificate.of(entry.certificate()));
        }
        if (entry.isSecretKeyEntry()) {
            return new KeyStore.SecretKeyEntry(secretKeyOf(entry));
        }
        if (protParam != null && !(protParam instanceof KeyStore.PasswordProtection)) {
            throw new UnrecoverableEntryException("ProtectionParameter object is not PasswordProtection: " + protParam);
        }
        return new KeyStore.PrivateKeyEntry(privateKeyOf(entry), KeyStoreCertificate.of(entry.chain()));
    }

    @Override
    public boolean engineEntryInstanceOf(String alias, Class<? extends KeyStore.Entry> entryClass) {
        StoredEntry entry = readUnchecked(alias);
        if (entry == null) {
            return false;
        }
        return entryClass.isAssignableFrom(entry.isPrivateKeyEntry() ? KeyStore.PrivateKeyEntry.class
                : entry.isSecretKeyEntry() ? KeyStore.SecretKeyEntry.class : KeyStore.TrustedCertificateEntry.class);
    }

    /** The password is ignored, as on the platform. */
    @Override
    public Key engineGetKey(String alias, char[] password) throws UnrecoverableKeyException {
        StoredEntry entry;
        try {
            entry = read(alias);
        } catch (KeyStoreException e) {
            UnrecoverableKeyException unrecoverable = new UnrecoverableKeyException(e.getMessage());
            unrecoverable.initCause(e);
            throw unrecoverable;
        }
        if (entry == null || entry.isCertificateEntry()) {
            return null;
        }
        return entry.isSecretKeyEntry() ? secretKeyOf(entry) : privateKeyOf(entry);
    }

    @Override
    public Certificate[] engineGetCertificateChain(String alias) {
        StoredEntry entry = readUnchecked(alias);
        return entry == null || !entry.isPrivateKeyEntry() ? null : KeyStoreCertificate.of(entry.chain());
    }

    @Override
    public Certificate engineGetCertificate(String alias) {
        StoredEntry entry = readUnchecked(alias);
        return entry == null || entry.isSecretKeyEntry() ? null : KeyStoreCertificate.of(entry.certificate());
    }

    @Override
    public Date engineGetCreationDate(String alias) {
        StoredEntry entry = readUnchecked(alias);
        return entry == null ? null : entry.creationDate();
    }

    @Override
    public void engineSetKeyEntry(String alias, Key key, char[] password, Certificate[] chain)
            throws KeyStoreException {
        if (password != null && password.length > 0) {
            throw new KeyStoreException("entries cannot be protected with passwords");
        }
        if (!(key instanceof PrivateKey privateKey)) {
            throw new KeyStoreException("Only PrivateKeys are supported");
        }
        importPrivateKey(alias, privateKey, chain, null);
    }

    @Override
    public void engineSetKeyEntry(String alias, byte[] key, Certificate[] chain) throws KeyStoreException {
        throw new KeyStoreException("Operation not supported because key encoding is unknown");
    }

    @Override
    public void engineSetCertificateEntry(String alias, Certificate cert) throws KeyStoreException {
        requireAlias(alias);
        if (engineIsKeyEntry(alias)) {
            throw new KeyStoreException("Entry exists and is not a trusted certificate");
        }
        if (cert == null) {
            throw new NullPointerException("cert == null");
        }
        store.store(new StoredEntry(alias, System.currentTimeMillis(), null,
                new X509Certificate[] {parsed(cert, 0)}));
    }

    @Override
    public void engineSetEntry(String alias, KeyStore.Entry entry, KeyStore.ProtectionParameter param)
            throws KeyStoreException {
        if (entry == null) {
            throw new KeyStoreException("entry == null");
        }
        requireAlias(alias);
        if (entry instanceof KeyStore.TrustedCertificateEntry trusted) {
            engineDeleteEntry(alias);
            engineSetCertificateEntry(alias, trusted.getTrustedCertificate());
            return;
        }
        if (param != null && !(param instanceof KeyStoreParameter)) {
            throw new KeyStoreException(
                    "protParam should be android.security.KeyStoreParameter; was: " + param.getClass().getName());
        }
        if (!(entry instanceof KeyStore.PrivateKeyEntry privateKeyEntry)) {
            throw new KeyStoreException("Entry must be a PrivateKeyEntry or TrustedCertificateEntry; was " + entry);
        }
        importPrivateKey(alias, privateKeyEntry.getPrivateKey(), privateKeyEntry.getCertificateChain(),
                (KeyStoreParameter) param);
    }

    @Override
    public void engineDeleteEntry(String alias) throws KeyStoreException {
        if (alias != null) {
            store.delete(alias);
        }
    }

    @Override
    public Enumeration<String> engineAliases() {
        return Collections.enumeration(listAliases());
    }

    @Override
    public boolean engineContainsAlias(String alias) {
        return alias != null && store.contains(alias);
    }

    @Override
    public int engineSize() {
        return listAliases().size();
    }

    @Override
    public boolean engineIsKeyEntry(String alias) {
        StoredEntry entry = readUnchecked(alias);
        return entry != null && entry.isKeyEntry();
    }

    @Override
    public boolean engineIsCertificateEntry(String alias) {
        StoredEntry entry = readUnchecked(alias);
        return entry != null && entry.isCertificateEntry();
    }

    /** Key entries are searched before trusted certificates, as on the platform. */
    @Override
    public String engineGetCertificateAlias(Certificate cert) {
        if (cert == null) {
            return null;
        }
        String trusted = null;
        for (String alias : listAliases()) {
            StoredEntry entry = readUnchecked(alias);
            if (entry == null || entry.isSecretKeyEntry() || !entry.certificate().equals(cert)) {
                continue;
            }
            if (entry.isKeyEntry()) {
                return alias;
            }
            if (trusted == null) {
                trusted = alias;
            }
        }
        return trusted;
    }

    /** Every change is already on disk when it returns; there is nothing to write out. */
    @Override
    public void engineStore(OutputStream stream, char[] password) {
        throw new UnsupportedOperationException("AndroidKeyStore cannot be stored to a stream");
    }

    private void importPrivateKey(String alias, PrivateKey key, Certificate[] chain, KeyStoreParameter param)
            throws KeyStoreException {
        requireAlias(alias);
        PrivateKey material;
        if (key instanceof KeyStorePrivateKey ours) {
            // The platform can give a key of its own a new chain, under its own alias only.
            if (!alias.equals(ours.alias())) {
                throw new KeyStoreException("Can only replace keys with same alias: " + alias + " != " + ours.alias());
            }
            try {
                material = ours.liveMaterial();
            } catch (GeneralSecurityException e) {
                throw new KeyStoreException(e.getMessage(), e);
            }
        } else {
            material = decodedKey(key);
        }
        if (chain == null || chain.length == 0) {
            throw new KeyStoreException("Must supply at least one Certificate with PrivateKey");
        }
        X509Certificate[] parsedChain = new X509Certificate[chain.length];
        for (int i = 0; i < chain.length; ++i) {
            parsedChain[i] = parsed(chain[i], i);
        }
        // API 31 ignores the request for encryption at rest.
        boolean encryptionRequired = param != null && param.isEncryptionRequired() && !ApiLevel.atLeast(31);
        if (encryptionRequired && Faults.noSecureLockScreen()) {
            throw new KeyStoreException(ENCRYPTION_NEEDS_LOCK_SCREEN);
        }
        KeyAttributes attributes = encryptionRequired ? KeyAttributes.legacy(KeyProperties.ORIGIN_IMPORTED, 0, true)
                : KeyAttributes.LEGACY;
        store.store(new StoredEntry(alias, System.currentTimeMillis(), material, parsedChain, null, attributes));
    }

    /** The JDK's own key of a PKCS#8 encoding, as the platform's key store takes keys in. */
    private static PrivateKey decodedKey(PrivateKey key) throws KeyStoreException {
        if (!"PKCS#8".equals(key.getFormat())) {
            throw new KeyStoreException("Only PrivateKeys that can be encoded into PKCS#8 are supported");
        }
        byte[] encoded = key.getEncoded();
        if (encoded == null) {
            throw new KeyStoreException("PrivateKey has no encoding");
        }
        if (key.getAlgorithm().equals("DSA") && ApiLevel.atLeast(23)) {
            throw new KeyStoreException("Unsupported key algorithm: DSA");
        }
        if (!IMPORTABLE_ALGORITHMS.contains(key.getAlgorithm())) {
            throw new KeyStoreException("Couldn't put private key in keystore: AndroidKeyStore holds RSA, EC and DSA"
                    + " keys, not " + key.getAlgorithm());
        }
        try {
            return KeyFactory.getInstance(key.getAlgorithm()).generatePrivate(new PKCS8EncodedKeySpec(encoded));
        } catch (GeneralSecurityException e) {
            throw new KeyStoreException("Couldn't put private key in keystore", e);
        }
    }

    /** A certificate of the JDK's own X.509 factory, from the one given; index counts from 0. */
    private static X509Certificate parsed(Certificate certificate, int index) throws KeyStoreException {
        if (!"X.509".equals(certificate.getType()) || !(certificate instanceof X509Certificate)) {
            throw new KeyStoreException("Certificates must be in X.509 format: invalid cert #" + index);
        }
        try {
            return (X509Certificate) CertificateFactory.getInstance("X.509")
                    .generateCertificate(new ByteArrayInputStream(certificate.getEncoded()));
        } catch (CertificateEncodingException e) {
            throw new KeyStoreException("Couldn't encode certificate #" + (index + 1), e);
        } catch (CertificateException e) {
            throw new KeyStoreException("Couldn't parse certificate #" + (index + 1), e);
        }
    }

    private static void requireAlias(String alias) {
        if (alias == null) {
            throw new NullPointerException("alias == null");
        }
    }

    private KeyStorePrivateKey privateKeyOf(StoredEntry entry) {
        return KeyStorePrivateKey.of(entry, store);
    }

    private KeyStoreSecretKey secretKeyOf(StoredEntry entry) {
        return new KeyStoreSecretKey(entry.alias(), store, entry.secretKey());
    }

    private StoredEntry read(String alias) throws KeyStoreException {
        return alias == null ? null : store.read(alias);
    }

    /** For the KeyStore methods that declare no failure but an unreadable entry. */
    private StoredEntry readUnchecked(String alias) {
        try {
            return read(alias);
        } catch (KeyStoreException e) {
            throw new ProviderException(e.getMessage(), e);
        }
    }

    private List<String> listAliases() {
        try {
            return store.aliases();
        } catch (KeyStoreException e) {
            throw new ProviderException(e.getMessage(), e);
        }
    }
}
