// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.bench;

import android.content.Context;
import android.security.KeyPairGeneratorSpec;
import android.security.keystore.KeyInfo;
import android.security.keystore.KeyProperties;
import com.sun.management.HotSpotDiagnosticMXBean;
import java.lang.management.ManagementFactory;
import java.lang.reflect.Constructor;
import java.lang.reflect.Method;
import java.math.BigInteger;
import java.nio.charset.StandardCharsets;
import java.security.GeneralSecurityException;
import java.security.KeyPairGenerator;
import java.security.KeyStore;
import java.security.PrivateKey;
import java.security.cert.X509Certificate;
import java.util.Calendar;
import java.util.Enumeration;
import javax.crypto.Cipher;
import javax.crypto.SecretKey;
import javax.crypto.SecretKeyFactory;
import javax.crypto.spec.GCMParameterSpec;
import javax.security.auth.x500.X500Principal;
import org.pantrelle.device.ApiLevel;

/**
 * The Java work of each job done in one Java method, as the cheapest code that could do it: what
 * a job costs is measured against these. Failures are thrown, for the caller to see as a pending
 * exception.
 */
public final class Floors {
    private static final String KEY_STORE = "AndroidKeyStore";
    private static final String TRANSFORMATION = "RSA/ECB/PKCS1Padding";
    private static final String PROTECTED_TRANSFORMATION = "AES/GCM/NoPadding";
    private static final int NONCE_BYTES = 12;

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

    /** Load, then aliases() walked to its end: the aliases that begin with prefix, counted. */
    public static int countAliases(String prefix) throws Exception {
        int count = 0;
        for (Enumeration<String> aliases = loadedKeyStore().aliases(); aliases.hasMoreElements();) {
            if (aliases.nextElement().startsWith(prefix)) {
                count++;
            }
        }
        return count;
    }

    /** Load, then deleteEntry of every alias. */
    public static void deleteAll(String[] aliases) throws Exception {
        KeyStore keyStore = loadedKeyStore();
        for (String alias : aliases) {
            keyStore.deleteEntry(alias);
        }
    }

    /**
     * Gives each of aliases the key pair of template, stored through the host's own entry store:
     * no public API stores a key pair under a chosen alias, and generating thousands of pairs
     * would take the key store most of an hour. For the benchmarks that list and delete entries
     * and never decrypt them.
     */
    public static void copyKeyPair(String template, String[] aliases) throws Exception {
        Class<?> hostKeyStore = Class.forName("org.pantrelle.host.HostKeyStore");
        Class<?> entryStore = Class.forName("org.pantrelle.host.EntryStore");
        Class<?> storedEntry = Class.forName("org.pantrelle.host.StoredEntry");
        Method open = accessible(hostKeyStore.getDeclaredMethod("open", String.class));
        Method read = accessible(entryStore.getDeclaredMethod("read", String.class));
        Method store = accessible(entryStore.getDeclaredMethod("store", storedEntry));
        Method privateKey = accessible(storedEntry.getDeclaredMethod("privateKey"));
        Method chain = accessible(storedEntry.getDeclaredMethod("chain"));
        Constructor<?> newEntry = storedEntry.getDeclaredConstructor(String.class, long.class, PrivateKey.class,
                X509Certificate[].class);
        newEntry.setAccessible(true);

        Object entries = open.invoke(null, hostKeyStore.getMethod("location").invoke(null));
        Object source = read.invoke(entries, template);
        if (source == null) {
            throw new IllegalStateException("no key pair under " + template);
        }
        for (String alias : aliases) {
            store.invoke(entries, newEntry.newInstance(alias, System.currentTimeMillis(), privateKey.invoke(source),
                    chain.invoke(source)));
        }
    }

    private static Method accessible(Method method) {
        method.setAccessible(true);
        return method;
    }

    /**
     * Load, getEntry, AES/GCM init with the stored nonce, decrypt, and the key's KeyInfo as a
     * protected read reports it.
     */
    public static byte[] protectedRead(String alias, byte[] payload) throws Exception {
        SecretKey key = secretKey(loadedKeyStore(), alias);
        Cipher cipher = Cipher.getInstance(PROTECTED_TRANSFORMATION);
        cipher.init(Cipher.DECRYPT_MODE, key, new GCMParameterSpec(128, payload, 0, NONCE_BYTES));
        cipher.updateAAD(alias.getBytes(StandardCharsets.UTF_8));
        byte[] plaintext = cipher.doFinal(payload, NONCE_BYTES, payload.length - NONCE_BYTES);
        describe(key);
        return plaintext;
    }

    /**
     * Load, containsAlias, getEntry, AES/GCM init, encrypt with the key store's nonce, and the
     * key's KeyInfo: a protected write over an entry that exists.
     */
    public static byte[] protectedWrite(String alias, byte[] plaintext) throws Exception {
        KeyStore keyStore = loadedKeyStore();
        if (!keyStore.containsAlias(alias)) {
            throw new IllegalStateException("no key under " + alias);
        }
        SecretKey key = secretKey(keyStore, alias);
        Cipher cipher = Cipher.getInstance(PROTECTED_TRANSFORMATION);
        cipher.init(Cipher.ENCRYPT_MODE, key);
        byte[] nonce = cipher.getIV();
        cipher.updateAAD(alias.getBytes(StandardCharsets.UTF_8));
        byte[] ciphertext = cipher.doFinal(plaintext);
        describe(key);
        byte[] payload = new byte[nonce.length + ciphertext.length];
        System.arraycopy(nonce, 0, payload, 0, nonce.length);
        System.arraycopy(ciphertext, 0, payload, nonce.length, ciphertext.length);
        return payload;
    }

    /** Plays API level from now on, so that the key store has what protected entries need. */
    public static void playApiLevel(int level) {
        ApiLevel.set(level);
    }

    public static void resetApiLevel() {
        ApiLevel.reset();
    }

    /** The value that the VM runs with of one of its options ("TieredStopAtLevel"). */
    public static String vmOption(String name) {
        return ManagementFactory.getPlatformMXBean(HotSpotDiagnosticMXBean.class).getVMOption(name).getValue();
    }

    private static SecretKey secretKey(KeyStore keyStore, String alias) throws Exception {
        return ((KeyStore.SecretKeyEntry) keyStore.getEntry(alias, null)).getSecretKey();
    }

    // What the job reads of KeyInfo for a key without user authentication.
    private static void describe(SecretKey key) throws Exception {
        KeyInfo info = (KeyInfo) SecretKeyFactory.getInstance("AES", KEY_STORE).getKeySpec(key, KeyInfo.class);
        if (info.getSecurityLevel() == KeyProperties.SECURITY_LEVEL_SOFTWARE && info.isUserAuthenticationRequired()) {
            throw new IllegalStateException("a key bound to authentication");
        }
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
