// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import java.security.Key;
import java.security.KeyPair;
import java.security.KeyStore;
import java.security.KeyStoreException;
import java.security.cert.Certificate;
import java.security.cert.X509Certificate;
import java.util.Collections;
import java.util.HashSet;
import java.util.Set;
import javax.crypto.Cipher;
import javax.crypto.spec.SecretKeySpec;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/** Private key entries and trusted certificates given to the key store, and how it reports them. */
@RunWith(Parameterized.class)
public class ImportedEntriesTest extends KeyStoreFixture {
    /** Rows: key algorithm, how it is given (setEntry, setKeyEntry), length of the chain. */
    @Test
    public void privateKeyEntries() throws Exception {
        Object[][] rows = {
            {"RSA", "setEntry", 1},
            {"RSA", "setKeyEntry", 2},
            {"EC", "setEntry", 2},
            {"EC", "setKeyEntry", 1},
            {"DSA", "setEntry", 1},
            {"DSA", "setKeyEntry", 1},
        };
        int imported = 0;
        for (Object[] row : rows) {
            String algorithm = (String) row[0];
            String how = (String) row[1];
            int chainLength = (Integer) row[2];
            if (algorithm.equals("DSA") && level >= 23) {
                continue; // API 23 takes no DSA keys; PlatformKeyTypesTest holds the refusal.
            }
            ++imported;
            String alias = "imported/" + algorithm + "/" + how + "/" + chainLength;
            KeyPair pair = outsidePair(algorithm);
            X509Certificate[] chain;
            if (chainLength == 1) {
                chain = new X509Certificate[] {selfSigned(pair, "CN=Leaf " + alias)};
            } else {
                KeyPair authority = outsidePair("RSA");
                chain = new X509Certificate[] {certificate(pair, "CN=Leaf " + alias, authority, "CN=Authority"),
                    selfSigned(authority, "CN=Authority")};
            }
            KeyStore keyStore = loadedKeyStore();
            long before = System.currentTimeMillis();
            if (how.equals("setEntry")) {
                keyStore.setEntry(alias, new KeyStore.PrivateKeyEntry(pair.getPrivate(), chain), null);
            } else {
                keyStore.setKeyEntry(alias, pair.getPrivate(), null, chain);
            }

            KeyStore reloaded = loadedKeyStore();
            assertTrue(alias, reloaded.containsAlias(alias));
            assertTrue(alias, reloaded.isKeyEntry(alias));
            assertFalse(alias, reloaded.isCertificateEntry(alias));
            assertTrue(alias, reloaded.entryInstanceOf(alias, KeyStore.PrivateKeyEntry.class));
            assertFalse(alias, reloaded.entryInstanceOf(alias, KeyStore.TrustedCertificateEntry.class));
            assertEquals(alias, chain[0], reloaded.getCertificate(alias));
            assertArrayEquals(alias, chain, reloaded.getCertificateChain(alias));
            assertEquals(alias, alias, reloaded.getCertificateAlias(chain[0]));
            assertTrue(alias, reloaded.getCreationDate(alias).getTime() >= before - 1000);

            KeyStore.PrivateKeyEntry entry = (KeyStore.PrivateKeyEntry) reloaded.getEntry(alias, null);
            assertArrayEquals(alias, chain, entry.getCertificateChain());
            Key key = reloaded.getKey(alias, null);
            assertEquals(alias, algorithm, key.getAlgorithm());
            assertNull(alias, key.getEncoded());
            assertNull(alias, entry.getPrivateKey().getEncoded());
            if (algorithm.equals("RSA")) {
                Cipher encrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
                encrypt.init(Cipher.ENCRYPT_MODE, chain[0].getPublicKey());
                Cipher decrypt = Cipher.getInstance("RSA/ECB/PKCS1Padding");
                decrypt.init(Cipher.DECRYPT_MODE, key);
                assertArrayEquals(alias, "secret".getBytes(), decrypt.doFinal(encrypt.doFinal("secret".getBytes())));
            }
        }
        assertEquals(imported, loadedKeyStore().size());
    }

    @Test
    public void trustedCertificateEntries() throws Exception {
        X509Certificate first = selfSigned(outsidePair("RSA"), "CN=First authority");
        X509Certificate second = selfSigned(outsidePair("EC"), "CN=Second authority");
        KeyStore keyStore = loadedKeyStore();
        keyStore.setCertificateEntry("trusted/one", first);
        keyStore.setEntry("trusted/two", new KeyStore.TrustedCertificateEntry(second), null);

        KeyStore reloaded = loadedKeyStore();
        Object[][] rows = {{"trusted/one", first}, {"trusted/two", second}};
        for (Object[] row : rows) {
            String alias = (String) row[0];
            X509Certificate certificate = (X509Certificate) row[1];
            assertTrue(alias, reloaded.containsAlias(alias));
            assertTrue(alias, reloaded.isCertificateEntry(alias));
            assertFalse(alias, reloaded.isKeyEntry(alias));
            assertTrue(alias, reloaded.entryInstanceOf(alias, KeyStore.TrustedCertificateEntry.class));
            assertEquals(alias, certificate, reloaded.getCertificate(alias));
            assertNull(alias, reloaded.getCertificateChain(alias));
            assertNull(alias, reloaded.getKey(alias, null));
            assertEquals(alias, alias, reloaded.getCertificateAlias(certificate));
            assertNotNull(alias, reloaded.getCreationDate(alias));
            KeyStore.Entry entry = reloaded.getEntry(alias, null);
            assertTrue(alias, entry instanceof KeyStore.TrustedCertificateEntry);
            assertEquals(alias, certificate, ((KeyStore.TrustedCertificateEntry) entry).getTrustedCertificate());
        }
        assertEquals(new HashSet<>(Set.of("trusted/one", "trusted/two")), new HashSet<>(Collections.list(reloaded.aliases())));
        assertEquals(2, reloaded.size());
        assertNull(reloaded.getCertificateAlias(selfSigned(outsidePair("RSA"), "CN=Unknown")));
    }

    /** Rows: what the alias holds, what is given, whether the alias then holds the new entry. */
    @Test
    public void newEntriesReplaceOldOnes() throws Exception {
        String[] kinds = {"generated", "imported key", "certificate by setEntry", "certificate by setCertificateEntry"};
        for (String held : kinds) {
            for (String given : kinds) {
                String alias = "replace/" + held + "/" + given;
                Certificate heldCertificate = put(alias, held);
                boolean refused = given.equals("certificate by setCertificateEntry") && !held.startsWith("certificate");
                if (refused) {
                    // The platform refuses to turn a key entry into a certificate entry this way.
                    KeyStoreException thrown = assertThrows(alias, KeyStoreException.class, () -> put(alias, given));
                    assertEquals(alias, "Entry exists and is not a trusted certificate", thrown.getMessage());
                    assertEquals(alias, heldCertificate, loadedKeyStore().getCertificate(alias));
                    continue;
                }
                Certificate givenCertificate = put(alias, given);
                KeyStore reloaded = loadedKeyStore();
                assertEquals(alias, givenCertificate, reloaded.getCertificate(alias));
                assertEquals(alias, !given.startsWith("certificate"), reloaded.isKeyEntry(alias));
                assertEquals(alias, given.startsWith("certificate"), reloaded.isCertificateEntry(alias));
                assertEquals(alias, 1, Collections.list(reloaded.aliases()).stream().filter(alias::equals).count());
            }
        }
    }

    /** Rows: what is given, the platform's message. */
    @Test
    public void refusedImports() throws Exception {
        KeyPair rsa = outsidePair("RSA");
        X509Certificate[] chain = {selfSigned(rsa, "CN=Refused")};
        KeyStore keyStore = loadedKeyStore();
        KeyPair ed25519 = java.security.KeyPairGenerator.getInstance("Ed25519").generateKeyPair();
        generate("other/alias");
        Key keyOfOtherAlias = keyStore.getKey("other/alias", null);

        Object[][] rows = {
            {"password", "entries cannot be protected with passwords"},
            {"secret key", "Only PrivateKeys are supported"},
            {"encoded key", "Operation not supported because key encoding is unknown"},
            {"Ed25519 key", "Couldn't put private key in keystore: AndroidKeyStore holds RSA, EC and DSA keys,"
                    + " not EdDSA"},
            {"key of another alias", "Can only replace keys with same alias: refused != other/alias"},
            {"foreign protection parameter",
                "protParam should be android.security.KeyStoreParameter; was: java.security.KeyStore$PasswordProtection"},
        };
        for (Object[] row : rows) {
            String what = (String) row[0];
            String message = (String) row[1];
            KeyStoreException thrown = assertThrows(what, KeyStoreException.class, () -> {
                switch (what) {
                    case "password" -> keyStore.setKeyEntry("refused", rsa.getPrivate(), "x".toCharArray(), chain);
                    case "secret key" -> keyStore.setKeyEntry("refused", new SecretKeySpec(new byte[16], "AES"), null,
                            null);
                    case "encoded key" -> keyStore.setKeyEntry("refused", rsa.getPrivate().getEncoded(), chain);
                    case "Ed25519 key" -> keyStore.setKeyEntry("refused", ed25519.getPrivate(), null,
                            new X509Certificate[] {selfSigned(rsa, "CN=Not its key")});
                    case "key of another alias" -> keyStore.setKeyEntry("refused", keyOfOtherAlias, null, chain);
                    default -> keyStore.setEntry("refused", new KeyStore.PrivateKeyEntry(rsa.getPrivate(), chain),
                            new KeyStore.PasswordProtection("x".toCharArray()));
                }
            });
            assertEquals(what, message, thrown.getMessage());
            assertFalse(what, keyStore.containsAlias("refused"));
        }
        // A key of the store's own may get a new chain under its own alias.
        X509Certificate[] newChain = {selfSigned(rsa, "CN=New chain")};
        keyStore.setKeyEntry("other/alias", keyOfOtherAlias, null, newChain);
        assertArrayEquals(newChain, loadedKeyStore().getCertificateChain("other/alias"));
    }

    private Certificate put(String alias, String kind) throws Exception {
        KeyStore keyStore = loadedKeyStore();
        switch (kind) {
            case "generated" -> generate(alias);
            case "imported key" -> {
                KeyPair pair = outsidePair("RSA");
                keyStore.setKeyEntry(alias, pair.getPrivate(), null,
                        new X509Certificate[] {selfSigned(pair, "CN=Imported " + alias)});
            }
            case "certificate by setEntry" -> keyStore.setEntry(alias,
                    new KeyStore.TrustedCertificateEntry(selfSigned(outsidePair("RSA"), "CN=By setEntry")), null);
            default -> keyStore.setCertificateEntry(alias, selfSigned(outsidePair("RSA"), "CN=By setCertificateEntry"));
        }
        return loadedKeyStore().getCertificate(alias);
    }
}
