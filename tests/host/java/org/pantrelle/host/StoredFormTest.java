// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;
import static org.junit.Assume.assumeTrue;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.KeyPair;
import java.security.KeyStore;
import java.security.UnrecoverableKeyException;
import java.security.cert.X509Certificate;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.stream.Stream;
import javax.crypto.Cipher;
import javax.crypto.SecretKey;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/** The directory store's files: private, whole, and readable whichever release wrote them. */
@RunWith(Parameterized.class)
public class StoredFormTest extends KeyStoreFixture {
    /** Rows: an entry of each kind, with the file version it is written in. */
    @Test
    public void everyKindOfEntryIsPrivateAndWhole() throws Exception {
        assumeTrue(isDirectoryStore());
        KeyStore keyStore = loadedKeyStore();
        generate("generated");
        KeyPair ec = outsidePair("EC");
        keyStore.setKeyEntry("imported", ec.getPrivate(), null, new X509Certificate[] {selfSigned(ec, "CN=EC")});
        keyStore.setCertificateEntry("trusted", selfSigned(outsidePair("RSA"), "CN=Trusted"));

        Object[][] rows = {{"generated", 1}, {"imported", 2}, {"trusted", 2}};
        for (Object[] row : rows) {
            Path file = storePath().resolve(EntryFile.fileName((String) row[0]));
            assertEquals(row[0].toString(), "rw-------", PosixFilePermissions.toString(Files.getPosixFilePermissions(file)));
            assertEquals(row[0].toString(), (int) (Integer) row[1], ByteBuffer.wrap(Files.readAllBytes(file)).getShort(4));
        }
        assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(storePath())));
        try (Stream<Path> files = Files.list(storePath())) {
            List<String> left = files.map(path -> path.getFileName().toString()).filter(name -> name.endsWith(".part"))
                    .toList();
            assertTrue(left.toString(), left.isEmpty());
        }
        KeyStore reloaded = loadedKeyStore();
        assertEquals(3, reloaded.size());
        assertTrue(reloaded.isKeyEntry("imported"));
        assertTrue(reloaded.isCertificateEntry("trusted"));
    }

    /** Files and settings written by release 0.1, kept among the test data. */
    @Test
    public void entriesOfTheFirstReleaseStayReadable() throws Exception {
        assumeTrue(isDirectoryStore());
        Path data = Path.of(System.getProperty("pantrelle.testdata"));
        Files.createDirectories(storePath());
        int copied = 0;
        try (Stream<Path> files = Files.list(data.resolve("keystore-0.1"))) {
            for (Path file : (Iterable<Path>) files::iterator) {
                Files.copy(file, storePath().resolve(file.getFileName()));
                ++copied;
            }
        }
        KeyStore keyStore = loadedKeyStore();
        assertEquals(copied, keyStore.size());
        assertTrue(keyStore.containsAlias("org.pantrelle.legacy/short"));
        for (String alias : Collections.list(keyStore.aliases())) {
            assertTrue(alias, keyStore.isKeyEntry(alias));
            KeyStore.PrivateKeyEntry entry = (KeyStore.PrivateKeyEntry) keyStore.getEntry(alias, null);
            Cipher encrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
            encrypt.init(Cipher.ENCRYPT_MODE, entry.getCertificate().getPublicKey());
            Cipher decrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
            decrypt.init(Cipher.DECRYPT_MODE, entry.getPrivateKey());
            assertArrayEquals(alias, "x".getBytes(), decrypt.doFinal(encrypt.doFinal("x".getBytes())));
        }
        // Rewritten unchanged in kind, an entry keeps the first release's version.
        generate("org.pantrelle.legacy/short");
        assertEquals(1, ByteBuffer.wrap(Files.readAllBytes(
                storePath().resolve(EntryFile.fileName("org.pantrelle.legacy/short")))).getShort(4));
    }

    /** Every cut of a version 3 file, and a file of an unknown key kind, is refused as damaged. */
    @Test
    public void damagedEntriesWithAttributesAreRefused() throws Exception {
        assumeTrue(isDirectoryStore());
        ApiLevel.set(23);
        generateAes(aesSpecBuilder("aes").build());
        Path file = storePath().resolve(EntryFile.fileName("aes"));
        byte[] whole = Files.readAllBytes(file);
        assertEquals(3, ByteBuffer.wrap(whole).getShort(4));
        KeyStore keyStore = loadedKeyStore();
        assertTrue(keyStore.getKey("aes", null) instanceof SecretKey);

        List<byte[]> damaged = new ArrayList<>();
        for (int length = 0; length < whole.length; ++length) {
            damaged.add(Arrays.copyOf(whole, length));
        }
        byte[] unknownKind = whole.clone();
        // The kind follows magic, version, alias, creation time and the algorithm "AES".
        unknownKind[4 + 2 + 4 + 2 * "aes".length() + 8 + 2 + "AES".length()] = 7;
        damaged.add(unknownKind);
        for (byte[] content : damaged) {
            Files.write(file, content);
            assertThrows(content.length + " bytes", UnrecoverableKeyException.class,
                    () -> keyStore.getKey("aes", null));
        }
    }

    /** Rows: what stands where the store's directory should be. */
    @Test
    public void unusableLocationFailsAtLoad() throws Exception {
        assumeTrue(isDirectoryStore());
        Files.createDirectories(directory.resolve("read-only"));
        Files.setPosixFilePermissions(directory.resolve("read-only"), PosixFilePermissions.fromString("r-x------"));
        Files.write(directory.resolve("file"), new byte[] {1});
        Object[][] rows = {
            {"a file", directory.resolve("file")},
            {"below a file", directory.resolve("file/keystore")},
            {"below /proc", Path.of("/proc/pantrelle-keystore")},
        };
        for (Object[] row : rows) {
            HostKeyStore.setLocation(row[1].toString());
            KeyStore keyStore = KeyStore.getInstance(KEY_STORE);
            assertThrows(row[0].toString(), IOException.class, () -> keyStore.load(null));
        }
        // Root may write where the mode says it may not; everyone else is refused.
        HostKeyStore.setLocation(directory.resolve("read-only/keystore").toString());
        boolean root = "root".equals(System.getProperty("user.name"));
        if (!root) {
            assertThrows(IOException.class, () -> KeyStore.getInstance(KEY_STORE).load(null));
        }
        Files.setPosixFilePermissions(directory.resolve("read-only"), PosixFilePermissions.fromString("rwx------"));
        HostKeyStore.setLocation(storePath().toString());
        assertFalse(Files.exists(storePath()));
        loadedKeyStore();
        assertTrue(Files.isDirectory(storePath()));
    }
}
