// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.bench;

import android.content.Context;
import android.security.KeyPairGeneratorSpec;
import java.math.BigInteger;
import java.security.GeneralSecurityException;
import java.security.KeyPairGenerator;
import java.security.KeyStore;
import java.util.Calendar;
import javax.crypto.Cipher;
import javax.security.auth.x500.X500Principal;

/**
 * The Java work of each job done in one Java method, as the cheapest code that could do it: what
 * a job costs is measured against these. Failures are thrown, for the caller to see as a pending
 * exception.
 */
public final class Floors {
    private static final String KEY_STORE = "AndroidKeyStore";
    private static final String TRANSFORMATION = "RSA/ECB/PKCS1Padding";

    private Floors() {
    }

    /** Load, getEntry, init, decrypt. */
    public static byte[] read(String alias, byte[] ciphertext) throws Exception {
        KeyStore keyStore = loadedKeyStore();
        KeyStore.PrivateKeyEntry entry = (KeyStore.PrivateKeyEntry) keyStore.getEntry(alias, null);
        Cipher cipher = Cipher.getInstance(TRANSFORMATION);
        cipher.init(Cipher.DECRYPT_MODE, entry.getPrivateKey());
        return cipher.doFinal(ciphertext);
    }

    /** Load, containsAlias, getEntry, init, encrypt: a write over an entry that exists. */
    public static byte[] write(String alias, byte[] plaintext) throws Exception {
        KeyStore keyStore = loadedKeyStore();
        if (!keyStore.containsAlias(alias)) {
            throw new IllegalStateException("no key pair under " + alias);
        }
        return encrypt(keyStore, alias, plaintext);
    }

    /** The same as write, with the key pair made first as the first write of an alias makes it. */
    public static byte[] firstWrite(Context context, String alias, byte[] plaintext) throws Exception {
        KeyStore keyStore = loadedKeyStore();
        if (!keyStore.containsAlias(alias)) {
            generateKeyPair(context, alias);
        }
        return encrypt(keyStore, alias, plaintext);
    }

    /** Load, deleteEntry. */
    public static void delete(String alias) throws Exception {
        loadedKeyStore().deleteEntry(alias);
    }

    private static KeyStore loadedKeyStore() throws Exception {
        KeyStore keyStore = KeyStore.getInstance(KEY_STORE);
        keyStore.load(null);
        return keyStore;
    }

    private static byte[] encrypt(KeyStore keyStore, String alias, byte[] plaintext) throws Exception {
        KeyStore.PrivateKeyEntry entry = (KeyStore.PrivateKeyEntry) keyStore.getEntry(alias, null);
        Cipher cipher = Cipher.getInstance(TRANSFORMATION);
        cipher.init(Cipher.ENCRYPT_MODE, entry.getCertificate().getPublicKey());
        return cipher.doFinal(plaintext);
    }

    private static void generateKeyPair(Context context, String alias) throws GeneralSecurityException {
        Calendar start = Calendar.getInstance();
        Calendar end = Calendar.getInstance();
        end.add(Calendar.YEAR, 99);
        KeyPairGeneratorSpec spec = new KeyPairGeneratorSpec.Builder(context)
                .setAlias(alias)
                .setSubject(new X500Principal("CN=Pantrelle, O=Rozivoz Izodivoro"))
                .setSerialNumber(BigInteger.ONE)
                .setStartDate(start.getTime())
                .setEndDate(end.getTime())
                .build();
        KeyPairGenerator generator = KeyPairGenerator.getInstance("RSA", KEY_STORE);
        generator.initialize(spec);
        generator.generateKeyPair();
    }
}
