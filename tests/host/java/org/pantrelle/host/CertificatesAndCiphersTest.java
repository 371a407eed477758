// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertSame;

import java.io.ByteArrayInputStream;
import java.security.KeyPair;
import java.security.KeyStore;
import java.security.PrivateKey;
import java.security.cert.Certificate;
import java.security.cert.CertificateFactory;
import java.security.cert.X509Certificate;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import javax.crypto.Cipher;
import javax.security.auth.x500.X500Principal;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/** Certificates name subject and issuer as X500Principals; RSA keys work with the platform's transformations. */
@RunWith(Parameterized.class)
public class CertificatesAndCiphersTest extends KeyStoreFixture {
    @Test
    public void certificateNamesArePrincipals() throws Exception {
        generate("generated");
        KeyPair outside = outsidePair("EC");
        KeyPair authority = outsidePair("RSA");
        KeyStore keyStore = loadedKeyStore();
        keyStore.setKeyEntry("imported", outside.getPrivate(), null, new X509Certificate[] {
            certificate(outside, "CN=Leaf, O=Example", authority, "CN=Authority, O=Example"),
            selfSigned(authority, "CN=Authority, O=Example")});
        keyStore.setCertificateEntry("trusted", selfSigned(authority, "CN=Trusted, C=DE"));

        // Rows: alias, position in its chain, subject, issuer.
        Object[][] rows = {
            {"generated", 0, SUBJECT, SUBJECT},
            {"imported", 0, "CN=Leaf, O=Example", "CN=Authority, O=Example"},
            {"imported", 1, "CN=Authority, O=Example", "CN=Authority, O=Example"},
            {"trusted", 0, "CN=Trusted, C=DE", "CN=Trusted, C=DE"},
        };
        KeyStore reloaded = loadedKeyStore();
        for (Object[] row : rows) {
            String alias = (String) row[0];
            int position = (Integer) row[1];
            String name = alias + " #" + position;
            X509Certificate[] chain = reloaded.isKeyEntry(alias)
                    ? Arrays.copyOf(reloaded.getCertificateChain(alias), 2, X509Certificate[].class)
                    : new X509Certificate[] {(X509Certificate) reloaded.getCertificate(alias)};
            X509Certificate certificate = chain[position];
            assertSame(name, X500Principal.class, certificate.getSubjectDN().getClass());
            assertSame(name, X500Principal.class, certificate.getIssuerDN().getClass());
            assertEquals(name, new X500Principal((String) row[2]), certificate.getSubjectDN());
            assertEquals(name, new X500Principal((String) row[3]), certificate.getIssuerDN());
            assertEquals(name, certificate.getSubjectX500Principal(), certificate.getSubjectDN());
            if (position == 0) {
                assertSame(name, X500Principal.class,
                        ((X509Certificate) reloaded.getCertificate(alias)).getSubjectDN().getClass());
            }
        }
        // The generated certificate still verifies under its own key, and compares by its encoding.
        X509Certificate generated = (X509Certificate) reloaded.getCertificate("generated");
        generated.verify(generated.getPublicKey());
        assertEquals(generated, keyStore.getCertificate("generated"));
        assertEquals(generated.hashCode(), keyStore.getCertificate("generated").hashCode());
    }

    /** A certificate an application parses itself names its subject as the key store's certificates do. */
    @Test
    public void parsedCertificateNamesArePrincipals() throws Exception {
        X509Certificate authority = selfSigned(outsidePair("RSA"), "CN=Parsed, O=Example");
        CertificateFactory factory = CertificateFactory.getInstance("X.509");
        byte[] encoded = authority.getEncoded();
        byte[] twice = Arrays.copyOf(encoded, encoded.length * 2);
        System.arraycopy(encoded, 0, twice, encoded.length, encoded.length);
        List<Certificate> parsed = new ArrayList<>();
        parsed.add(factory.generateCertificate(new ByteArrayInputStream(encoded)));
        parsed.addAll(factory.generateCertificates(new ByteArrayInputStream(twice)));
        assertEquals(3, parsed.size());
        for (Certificate certificate : parsed) {
            X509Certificate x509 = (X509Certificate) certificate;
            assertEquals(new X500Principal("CN=Parsed, O=Example"), x509.getSubjectDN());
            assertEquals(new X500Principal("CN=Parsed, O=Example"), x509.getIssuerDN());
            assertEquals(authority, x509);
            x509.verify(authority.getPublicKey());
        }
    }

    /** Rows: transformation; each with the key store's private key and with an ordinary one. */
    @Test
    public void rsaTransformations() throws Exception {
        String[] transformations = {
            "RSA/ECB/PKCS1Padding", "RSA/NONE/PKCS1Padding", "RSA/NONE/NoPadding", "RSA/ECB/NoPadding", "RSA",
        };
        KeyPair pair = generate("cipher");
        PrivateKey storeKey = ((KeyStore.PrivateKeyEntry) loadedKeyStore().getEntry("cipher", null)).getPrivateKey();
        KeyPair ordinary = outsidePair("RSA");
        for (String transformation : transformations) {
            byte[] plaintext = transformation.endsWith("NoPadding") ? withTopBitClear(256) : "secret".getBytes();
            for (KeyPair keys : new KeyPair[] {new KeyPair(pair.getPublic(), storeKey), ordinary}) {
                String name = transformation + " with " + keys.getPrivate().getClass().getSimpleName();
                Cipher encrypt = Cipher.getInstance(transformation);
                encrypt.init(Cipher.ENCRYPT_MODE, keys.getPublic());
                byte[] ciphertext = encrypt.doFinal(plaintext);
                assertEquals(name, 256, ciphertext.length);
                Cipher decrypt = Cipher.getInstance(transformation);
                decrypt.init(Cipher.DECRYPT_MODE, keys.getPrivate());
                assertArrayEquals(name, plaintext, decrypt.doFinal(ciphertext));
            }
        }
        // Raw RSA gives the same block whoever computes it.
        Cipher raw = Cipher.getInstance("RSA/NONE/NoPadding");
        raw.init(Cipher.ENCRYPT_MODE, pair.getPublic());
        Cipher jdk = Cipher.getInstance("RSA/ECB/NoPadding", "SunJCE");
        jdk.init(Cipher.ENCRYPT_MODE, pair.getPublic());
        byte[] block = withTopBitClear(256);
        assertArrayEquals(jdk.doFinal(block), raw.doFinal(block));
    }

    private static byte[] withTopBitClear(int length) {
        byte[] bytes = new byte[length];
        for (int i = 0; i < length; ++i) {
            bytes[i] = (byte) (i * 7 + 1);
        }
        bytes[0] = 0x12;
        return bytes;
    }
}
