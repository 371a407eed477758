// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;
import static org.junit.Assume.assumeTrue;

import android.security.keystore.KeyGenParameterSpec;
import android.security.keystore.KeyInfo;
import android.security.keystore.KeyProperties;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.security.InvalidAlgorithmParameterException;
import java.security.InvalidKeyException;
import java.security.Key;
import java.security.KeyFactory;
import java.security.KeyPair;
import java.security.KeyPairGenerator;
import java.security.KeyStore;
import java.security.PrivateKey;
import java.security.interfaces.RSAKey;
import java.security.interfaces.RSAPrivateKey;
import java.security.spec.InvalidKeySpecException;
import java.security.spec.RSAPrivateKeySpec;
import java.util.Collection;
import java.util.Collections;
import javax.crypto.AEADBadTagException;
import javax.crypto.Cipher;
import javax.crypto.SecretKey;
import javax.crypto.SecretKeyFactory;
import javax.crypto.spec.SecretKeySpec;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/**
 * Keys made with a KeyGenParameterSpec (API 23 on): AES keys kept in the store and used through
 * AES/GCM/NoPadding without their material ever leaving, RSA pairs restricted to what their
 * parameters allow, and the KeyInfo that describes both.
 */
@RunWith(Parameterized.class)
public class SecretKeysTest extends KeyStoreFixture {
    @Parameterized.Parameters(name = "{0} at API {1}")
    public static Collection<Object[]> runs() {
        return storesAtLevels(23, 28, 31);
    }

    /** Rows: key size asked for (-1 for none), the size made. */
    @Test
    public void aesKeysAreHandlesKeptInTheStore() throws Exception {
        int[][] rows = {{-1, 128}, {128, 128}, {192, 192}, {256, 256}};
        for (int[] row : rows) {
            String alias = "aes/" + row[0];
            KeyGenParameterSpec.Builder builder = aesSpecBuilder(alias);
            SecretKey key = generateAes(row[0] == -1 ? builder.build() : builder.setKeySize(row[0]).build());
            KeyStore keyStore = loadedKeyStore();
            Key fromStore = keyStore.getKey(alias, null);
            for (Key handle : new Key[] {key, fromStore, ((KeyStore.SecretKeyEntry) keyStore.getEntry(alias, null))
                    .getSecretKey()}) {
                assertEquals(alias, "AES", handle.getAlgorithm());
                assertNull(alias, handle.getEncoded());
                assertNull(alias, handle.getFormat());
                assertFalse(alias, handle.toString().contains("SecretKeySpec"));
            }
            assertTrue(alias, keyStore.isKeyEntry(alias));
            assertFalse(alias, keyStore.isCertificateEntry(alias));
            assertTrue(alias, keyStore.entryInstanceOf(alias, KeyStore.SecretKeyEntry.class));
            assertFalse(alias, keyStore.entryInstanceOf(alias, KeyStore.PrivateKeyEntry.class));
            assertNull(alias, keyStore.getCertificate(alias));
            assertNull(alias, keyStore.getCertificateChain(alias));
            assertTrue(alias, Collections.list(keyStore.aliases()).contains(alias));
            roundTrip(alias, key);
            roundTrip(alias + " from the store", fromStore);
            KeyInfo info = (KeyInfo) SecretKeyFactory.getInstance("AES", KEY_STORE).getKeySpec((SecretKey) fromStore, KeyInfo.class);
            assertEquals(alias, row[1], info.getKeySize());
            if (isDirectoryStore()) {
                assertEquals(alias, 3, ByteBuffer.wrap(Files.readAllBytes(storePath().resolve(EntryFile.fileName(alias))))
                        .getShort(4));
            }
        }
        InvalidAlgorithmParameterException refused = assertThrows(InvalidAlgorithmParameterException.class,
                () -> generateAes(aesSpecBuilder("aes/odd").setKeySize(100).build()));
        assertEquals("Unsupported key size: 100", refused.getMessage());
    }

    /** Rows: randomized encryption required, caller gives an IV, whether encryption starts. */
    @Test
    public void gcmTakesTheCallersIvOnlyWhenAllowed() throws Exception {
        Object[][] rows = {{true, false, true}, {true, true, false}, {false, true, true}, {false, false, true}};
        for (Object[] row : rows) {
            boolean randomized = (Boolean) row[0];
            boolean callerIv = (Boolean) row[1];
            String name = "randomized " + randomized + ", caller IV " + callerIv;
            SecretKey key = generateAes(aesSpecBuilder("gcm/" + name).setRandomizedEncryptionRequired(randomized).build());
            byte[] iv = callerIv ? new byte[12] : null;
            if (!(Boolean) row[2]) {
                InvalidAlgorithmParameterException refused = assertThrows(name, InvalidAlgorithmParameterException.class,
                        () -> gcm(Cipher.ENCRYPT_MODE, key, iv));
                assertEquals(name, "Caller-provided IV not permitted", refused.getMessage());
                continue;
            }
            Cipher encrypt = gcm(Cipher.ENCRYPT_MODE, key, iv);
            assertEquals(name, 12, encrypt.getIV().length);
            byte[] ciphertext = encrypt.doFinal("secret".getBytes());
            assertEquals(name, "secret".length() + 16, ciphertext.length);
            assertArrayEquals(name, "secret".getBytes(), gcm(Cipher.DECRYPT_MODE, key, encrypt.getIV()).doFinal(ciphertext));
            ciphertext[0] ^= 1;
            assertThrows(name, AEADBadTagException.class,
                    () -> gcm(Cipher.DECRYPT_MODE, key, encrypt.getIV()).doFinal(ciphertext));
            assertThrows(name, InvalidKeyException.class, () -> gcm(Cipher.DECRYPT_MODE, key, null));
        }
        // Only the store's keys reach this provider's cipher; the JDK's own AES keeps every other key.
        SecretKeySpec ordinary = new SecretKeySpec(new byte[16], "AES");
        Cipher jdk = gcm(Cipher.ENCRYPT_MODE, ordinary, null);
        assertEquals("SunJCE", jdk.getProvider().getName());
    }

    /** Rows: purposes, block mode, padding the key allows; whether encryption with GCM starts. */
    @Test
    public void keysServeOnlyWhatTheirSpecAllows() throws Exception {
        Object[][] rows = {
            {KeyProperties.PURPOSE_DECRYPT, KeyProperties.BLOCK_MODE_GCM, KeyProperties.ENCRYPTION_PADDING_NONE,
                "Incompatible purpose"},
            {KeyProperties.PURPOSE_ENCRYPT, KeyProperties.BLOCK_MODE_CBC, KeyProperties.ENCRYPTION_PADDING_NONE,
                "Incompatible block mode"},
            {KeyProperties.PURPOSE_ENCRYPT, KeyProperties.BLOCK_MODE_GCM, KeyProperties.ENCRYPTION_PADDING_PKCS7,
                "Incompatible padding mode"},
            {KeyProperties.PURPOSE_ENCRYPT, KeyProperties.BLOCK_MODE_GCM, KeyProperties.ENCRYPTION_PADDING_NONE, null},
        };
        for (Object[] row : rows) {
            String name = row[0] + " " + row[1] + " " + row[2];
            SecretKey key = generateAes(new KeyGenParameterSpec.Builder("allowed/" + name, (Integer) row[0])
                    .setBlockModes((String) row[1]).setEncryptionPaddings((String) row[2]).build());
            if (row[3] == null) {
                assertEquals(name, 28, gcm(Cipher.ENCRYPT_MODE, key, null).doFinal(new byte[12]).length);
                continue;
            }
            InvalidKeyException refused = assertThrows(name, InvalidKeyException.class,
                    () -> gcm(Cipher.ENCRYPT_MODE, key, null));
            assertEquals(name, "Keystore operation failed", refused.getMessage());
            assertEquals(name, row[3], refused.getCause().getMessage());
            assertEquals(name, android.security.KeyStoreException.ERROR_INCORRECT_USAGE,
                    ((android.security.KeyStoreException) refused.getCause()).getNumericErrorCode());
        }
    }

    /** RSA pairs of a KeyGenParameterSpec: RSAKey handles, KeyInfo, and the paddings they were made for only. */
    @Test
    public void rsaPairsOfKeyGenParameterSpec() throws Exception {
        KeyPairGenerator generator = KeyPairGenerator.getInstance(KeyProperties.KEY_ALGORITHM_RSA, KEY_STORE);
        generator.initialize(new KeyGenParameterSpec.Builder("rsa/modern", KeyProperties.PURPOSE_DECRYPT)
                .setKeySize(3072).setEncryptionPaddings(KeyProperties.ENCRYPTION_PADDING_RSA_PKCS1).build());
        KeyPair pair = generator.generateKeyPair();
        KeyStore.PrivateKeyEntry entry = (KeyStore.PrivateKeyEntry) loadedKeyStore().getEntry("rsa/modern", null);
        assertEquals("CN=fake", ((java.security.cert.X509Certificate) entry.getCertificate()).getSubjectX500Principal()
                .getName());
        PrivateKey key = entry.getPrivateKey();
        assertTrue(key instanceof RSAKey);
        assertFalse(key instanceof RSAPrivateKey);
        assertEquals(3072, ((RSAKey) key).getModulus().bitLength());

        Cipher encrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        encrypt.init(Cipher.ENCRYPT_MODE, pair.getPublic());
        Cipher decrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        decrypt.init(Cipher.DECRYPT_MODE, key);
        assertArrayEquals("secret".getBytes(), decrypt.doFinal(encrypt.doFinal("secret".getBytes())));
        InvalidKeyException refused = assertThrows(InvalidKeyException.class,
                () -> Cipher.getInstance("RSA/ECB/NoPadding", KEY_STORE).init(Cipher.DECRYPT_MODE, key));
        assertEquals("Keystore operation failed", refused.getMessage());
        assertEquals("Incompatible padding mode", refused.getCause().getMessage());

        KeyFactory factory = KeyFactory.getInstance(key.getAlgorithm(), KEY_STORE);
        KeyInfo info = factory.getKeySpec(key, KeyInfo.class);
        assertEquals("rsa/modern", info.getKeystoreAlias());
        assertEquals(3072, info.getKeySize());
        assertEquals(KeyProperties.PURPOSE_DECRYPT, info.getPurposes());
        assertEquals(KeyProperties.ORIGIN_GENERATED, info.getOrigin());
        assertArrayEquals(new String[] {KeyProperties.ENCRYPTION_PADDING_RSA_PKCS1}, info.getEncryptionPaddings());
        assertThrows(InvalidKeySpecException.class, () -> factory.getKeySpec(key, RSAPrivateKeySpec.class));
        assertThrows(InvalidKeySpecException.class, () -> factory.getKeySpec(pair.getPublic(), KeyInfo.class));
        if (isDirectoryStore()) {
            assertEquals(3, ByteBuffer.wrap(Files.readAllBytes(storePath().resolve(EntryFile.fileName("rsa/modern"))))
                    .getShort(4));
        }
    }

    /** What KeyInfo tells of an AES key, with the members each level has. */
    @Test
    public void keyInfoOfSecretKeys() throws Exception {
        generateAes(aesSpecBuilder("info").setKeySize(256).setUserAuthenticationRequired(true)
                .setUserAuthenticationValidityDurationSeconds(30).build());
        KeyInfo info = (KeyInfo) SecretKeyFactory.getInstance("AES", KEY_STORE)
                .getKeySpec((SecretKey) loadedKeyStore().getKey("info", null), KeyInfo.class);
        assertEquals("info", info.getKeystoreAlias());
        assertEquals(256, info.getKeySize());
        assertEquals(KeyProperties.PURPOSE_ENCRYPT | KeyProperties.PURPOSE_DECRYPT, info.getPurposes());
        assertArrayEquals(new String[] {KeyProperties.BLOCK_MODE_GCM}, info.getBlockModes());
        assertArrayEquals(new String[] {KeyProperties.ENCRYPTION_PADDING_NONE}, info.getEncryptionPaddings());
        assertTrue(info.isUserAuthenticationRequired());
        assertEquals(30, info.getUserAuthenticationValidityDurationSeconds());
        // The host's keys live in files: software, unless DeviceState says otherwise.
        assertFalse(info.isInsideSecureHardware());
        assertFalse(info.isUserAuthenticationRequirementEnforcedBySecureHardware());
        if (level >= 31) {
            assertEquals(KeyProperties.SECURITY_LEVEL_SOFTWARE, info.getSecurityLevel());
        } else {
            assertThrows(NoSuchMethodError.class, info::getSecurityLevel);
        }
        assertThrows(InvalidKeySpecException.class, () -> SecretKeyFactory.getInstance("AES", KEY_STORE)
                .getKeySpec(new SecretKeySpec(new byte[16], "AES"), KeyInfo.class));
    }

    /** Pairs of KeyPairGeneratorSpec keep the first file version, whatever the level. */
    @Test
    public void legacyPairsKeepTheirFileVersion() throws Exception {
        assumeTrue(isDirectoryStore());
        generate("legacy");
        assertEquals(1, ByteBuffer.wrap(Files.readAllBytes(storePath().resolve(EntryFile.fileName("legacy")))).getShort(4));
        KeyInfo info = KeyFactory.getInstance("RSA", KEY_STORE).getKeySpec(loadedKeyStore().getKey("legacy", null),
                KeyInfo.class);
        assertEquals(2048, info.getKeySize());
        assertFalse(info.isUserAuthenticationRequired());
    }
}
