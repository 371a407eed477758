// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import static org.junit.Assert.assertArrayEquals;

import android.app.Activity;
import android.security.KeyPairGeneratorSpec;
import android.security.keystore.KeyGenParameterSpec;
import android.security.keystore.KeyProperties;
import java.io.IOException;
import java.math.BigInteger;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.attribute.BasicFileAttributes;
import java.security.GeneralSecurityException;
import java.security.Key;
import java.security.KeyPair;
import java.security.KeyPairGenerator;
import java.security.KeyStore;
import java.security.cert.X509Certificate;
import java.util.ArrayList;
import java.util.Collection;
import java.util.Date;
import java.util.List;
import javax.crypto.Cipher;
import javax.crypto.KeyGenerator;
import javax.crypto.SecretKey;
import javax.crypto.spec.GCMParameterSpec;
import javax.security.auth.x500.X500Principal;
import org.bouncycastle.cert.jcajce.JcaX509CertificateConverter;
import org.bouncycastle.cert.jcajce.JcaX509v3CertificateBuilder;
import org.bouncycastle.operator.jcajce.JcaContentSignerBuilder;
import org.junit.After;
import org.junit.Before;
import org.junit.runners.Parameterized;

/**
 * Runs each test of a subclass against both stores: a directory of its own, and ":memory:",
 * emptied before every test, with the device's state at its defaults and the API level of the
 * environment (the host's default without one). A subclass
 * that runs at several levels takes storesAtLevels() as its parameters and level as the second.
 * Helpers make key pairs and certificates the way applications do.
 */
public abstract class KeyStoreFixture {
    static final String SUBJECT = "CN=Pantrelle, O=Rozivoz Izodivoro";
    static final String KEY_STORE = "AndroidKeyStore";

    @Parameterized.Parameter
    public String storeKind;

    /** The API level the test runs at, for subclasses whose parameters name one. */
    @Parameterized.Parameter(1)
    public int level;

    Path directory;

    @Parameterized.Parameters(name = "{0}")
    public static Collection<Object[]> stores() {
        return storesAtLevels(ApiLevel.get());
    }

    /** Both stores at each of levels. */
    static Collection<Object[]> storesAtLevels(int... levels) {
        List<Object[]> runs = new ArrayList<>();
        for (int atLevel : levels) {
            runs.add(new Object[] {"directory", atLevel});
            runs.add(new Object[] {HostKeyStore.MEMORY, atLevel});
        }
        return runs;
    }

    @Before
    public void openStore() throws Exception {
        HostPlatform.install();
        Faults.reset();
        DeviceState.reset();
        ApiLevel.set(level);
        directory = Files.createTempDirectory("pantrelle-keystore-test");
        HostKeyStore.setLocation(isDirectoryStore() ? storePath().toString() : HostKeyStore.MEMORY);
        HostKeyStore.wipe();
    }

    @After
    public void removeStore() throws Exception {
        Faults.reset();
        DeviceState.reset();
        ApiLevel.reset();
        HostKeyStore.wipe();
        HostKeyStore.setLocation(null);
        deleteRecursively(directory);
    }

    boolean isDirectoryStore() {
        return storeKind.equals("directory");
    }

    Path storePath() {
        return directory.resolve("keystore");
    }

    static KeyStore loadedKeyStore() throws Exception {
        KeyStore keyStore = KeyStore.getInstance(KEY_STORE);
        keyStore.load(null);
        return keyStore;
    }

    static KeyPairGeneratorSpec.Builder specBuilder(String alias) {
        return new KeyPairGeneratorSpec.Builder(new Activity())
                .setAlias(alias)
                .setSubject(new X500Principal(SUBJECT))
                .setSerialNumber(BigInteger.ONE)
                .setStartDate(new Date(1700000000000L))
                .setEndDate(new Date(4824107200000L));
    }

    static KeyPair generate(KeyPairGeneratorSpec spec) throws GeneralSecurityException {
        KeyPairGenerator generator = KeyPairGenerator.getInstance("RSA", KEY_STORE);
        generator.initialize(spec);
        return generator.generateKeyPair();
    }

    static KeyPair generate(String alias) throws GeneralSecurityException {
        return generate(specBuilder(alias).build());
    }

    /** An AES key kept in the store, as KeyGenerator "AES" of "AndroidKeyStore" makes it from spec. */
    static SecretKey generateAes(KeyGenParameterSpec spec) throws GeneralSecurityException {
        KeyGenerator generator = KeyGenerator.getInstance(KeyProperties.KEY_ALGORITHM_AES, KEY_STORE);
        generator.init(spec);
        return generator.generateKey();
    }

    /** A spec of an AES key for AES/GCM/NoPadding in both directions. */
    static KeyGenParameterSpec.Builder aesSpecBuilder(String alias) {
        return new KeyGenParameterSpec.Builder(alias, KeyProperties.PURPOSE_ENCRYPT | KeyProperties.PURPOSE_DECRYPT)
                .setBlockModes(KeyProperties.BLOCK_MODE_GCM)
                .setEncryptionPaddings(KeyProperties.ENCRYPTION_PADDING_NONE);
    }

    /** A cipher of "AES/GCM/NoPadding", asked for without a provider as applications do, set up with key. */
    static Cipher gcm(int mode, Key key, byte[] iv) throws GeneralSecurityException {
        Cipher cipher = Cipher.getInstance("AES/GCM/NoPadding");
        if (iv == null) {
            cipher.init(mode, key);
        } else {
            cipher.init(mode, key, new GCMParameterSpec(128, iv));
        }
        return cipher;
    }

    /** Encrypts and decrypts plaintext with key, failing the test unless the round trip holds. */
    static void roundTrip(String name, Key key) throws GeneralSecurityException {
        Cipher encrypt = gcm(Cipher.ENCRYPT_MODE, key, null);
        byte[] ciphertext = encrypt.doFinal("secret".getBytes());
        Cipher decrypt = gcm(Cipher.DECRYPT_MODE, key, encrypt.getIV());
        assertArrayEquals(name, "secret".getBytes(), decrypt.doFinal(ciphertext));
    }

    /** A pair of the JDK's own, which the key store has never seen. */
    static KeyPair outsidePair(String algorithm) throws GeneralSecurityException {
        KeyPairGenerator generator = KeyPairGenerator.getInstance(algorithm);
        generator.initialize(algorithm.equals("EC") ? 256 : 2048);
        return generator.generateKeyPair();
    }

    /** A certificate of pair's public key, issued by issuer (the pair itself when null). */
    static X509Certificate certificate(KeyPair pair, String subject, KeyPair issuer, String issuerName)
            throws Exception {
        KeyPair signer = issuer == null ? pair : issuer;
        String signature = "SHA256with" + (signer.getPrivate().getAlgorithm().equals("EC") ? "ECDSA"
                : signer.getPrivate().getAlgorithm());
        JcaX509v3CertificateBuilder builder = new JcaX509v3CertificateBuilder(
                new X500Principal(issuer == null ? subject : issuerName), BigInteger.valueOf(subject.hashCode() & 0xffff),
                new Date(1700000000000L), new Date(4824107200000L), new X500Principal(subject), pair.getPublic());
        return new JcaX509CertificateConverter().getCertificate(
                builder.build(new JcaContentSignerBuilder(signature).build(signer.getPrivate())));
    }

    static X509Certificate selfSigned(KeyPair pair, String subject) throws Exception {
        return certificate(pair, subject, null, null);
    }

    private static void deleteRecursively(Path root) throws IOException {
        if (root == null || !Files.exists(root)) {
            return;
        }
        Files.walkFileTree(root, new SimpleFileVisitor<>() {
            @Override
            public FileVisitResult visitFile(Path file, BasicFileAttributes attributes) throws IOException {
                Files.delete(file);
                return FileVisitResult.CONTINUE;
            }

            @Override
            public FileVisitResult postVisitDirectory(Path dir, IOException e) throws IOException {
                Files.delete(dir);
                return FileVisitResult.CONTINUE;
            }
        });
    }
}
