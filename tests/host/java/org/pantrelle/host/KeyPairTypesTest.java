// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertThrows;

import android.app.Activity;
import android.security.KeyPairGeneratorSpec;
import java.math.BigInteger;
import java.security.KeyPair;
import java.security.KeyStore;
import java.security.NoSuchAlgorithmException;
import java.security.PrivateKey;
import java.security.cert.X509Certificate;
import java.security.interfaces.DSAKey;
import java.security.interfaces.DSAPrivateKey;
import java.security.interfaces.ECKey;
import java.security.interfaces.ECPrivateKey;
import java.security.interfaces.RSAKey;
import java.security.interfaces.RSAPrivateKey;
import java.security.spec.AlgorithmParameterSpec;
import java.security.spec.ECGenParameterSpec;
import java.security.spec.RSAKeyGenParameterSpec;
import java.util.Collection;
import javax.security.auth.x500.X500Principal;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/**
 * The key type, size and parameters of a KeyPairGeneratorSpec, which arrived with API 19: the
 * generator "RSA" makes the type that the KeyPairGeneratorSpec names (DSA only up to API 22), of the
 * size asked for or the type's default, and the KeyPairGeneratorSpec refuses what the platform's
 * refuses.
 */
@RunWith(Parameterized.class)
public class KeyPairTypesTest extends KeyStoreFixture {
    @Parameterized.Parameters(name = "{0} at API {1}")
    public static Collection<Object[]> runs() {
        return storesAtLevels(18, 19, 22, 23);
    }

    /** Rows: key type, size asked for (-1 for none), size made, the private key's interface up to API 22. */
    @Test
    public void generatorMakesTheSpecsKeyType() throws Exception {
        Object[][] rows = {
            {"RSA", -1, 2048, RSAPrivateKey.class},
            {"RSA", 1024, 1024, RSAPrivateKey.class},
            {"EC", -1, 256, ECPrivateKey.class},
            {"ec", 384, 384, ECPrivateKey.class},
            {"DSA", -1, 1024, DSAPrivateKey.class},
        };
        for (Object[] row : rows) {
            String type = (String) row[0];
            String alias = "typed/" + type + "/" + row[1];
            KeyPairGeneratorSpec.Builder builder = specBuilder(alias);
            if (level < 19) {
                assertThrows(alias, NoSuchMethodError.class, () -> builder.setKeyType(type));
                assertThrows(alias, NoSuchMethodError.class, () -> builder.setKeySize(1024));
                continue;
            }
            if (type.equals("DSA") && level >= 23) {
                NoSuchAlgorithmException refused =
                        assertThrows(alias, NoSuchAlgorithmException.class, () -> builder.setKeyType(type));
                assertEquals(alias, "Unsupported key type: DSA", refused.getMessage());
                continue;
            }
            builder.setKeyType(type);
            if ((Integer) row[1] != -1) {
                builder.setKeySize((Integer) row[1]);
            }
            KeyPair pair = generate(builder.build());

            String algorithm = type.toUpperCase(java.util.Locale.ROOT);
            assertEquals(alias, algorithm, pair.getPublic().getAlgorithm());
            assertEquals(alias, algorithm, pair.getPrivate().getAlgorithm());
            assertEquals(alias, (int) (Integer) row[2], sizeOf(pair.getPrivate()));
            assertEquals(alias, level <= 22, ((Class<?>) row[3]).isInstance(pair.getPrivate()));
            KeyStore.PrivateKeyEntry entry = (KeyStore.PrivateKeyEntry) loadedKeyStore().getEntry(alias, null);
            X509Certificate certificate = (X509Certificate) entry.getCertificate();
            assertEquals(alias, pair.getPublic(), certificate.getPublicKey());
            assertEquals(alias, new X500Principal(SUBJECT), certificate.getSubjectX500Principal());
            certificate.verify(pair.getPublic());
            assertEquals(alias, sizeOf(pair.getPrivate()), sizeOf(entry.getPrivateKey()));
        }
    }

    @Test
    public void rsaParametersGiveSizeAndExponent() throws Exception {
        if (level < 19) {
            return;
        }
        BigInteger exponent = BigInteger.valueOf(3);
        KeyPair pair = generate(specBuilder("typed/exponent")
                .setAlgorithmParameterSpec(new RSAKeyGenParameterSpec(1024, exponent)).build());
        assertEquals(1024, sizeOf(pair.getPrivate()));
        assertEquals(exponent, ((java.security.interfaces.RSAPublicKey) pair.getPublic()).getPublicExponent());
    }

    /**
     * Up to API 22 the KeyPairGeneratorSpec checks the key it describes. Rows: key type, size (-1
     * for none), parameters (or null), the refusal's message, or null when it is built.
     */
    @Test
    public void specRefusesWhatThePlatformRefuses() throws Exception {
        if (level < 19) {
            return;
        }
        if (level >= 23) {
            assertEquals(16, specBuilder("unchecked").setKeySize(16).build().getKeySize());
            return;
        }
        Object[][] rows = {
            {"RSA", 256, null, "RSA keys must be >= 512 and <= 8192"},
            {"RSA", 16384, null, "RSA keys must be >= 512 and <= 8192"},
            {"EC", 128, null, "EC keys must be >= 192 and <= 521"},
            {"RSA", 2048, new RSAKeyGenParameterSpec(1024, RSAKeyGenParameterSpec.F4),
                    "RSA key size must match: 2048 vs 1024"},
            {"RSA", -1, new ECGenParameterSpec("secp256r1"), "RSA may only use RSAKeyGenParameterSpec"},
            {"EC", -1, new ECGenParameterSpec("secp256r1"), null},
        };
        for (Object[] row : rows) {
            String name = row[0] + " " + row[1] + " " + row[2];
            KeyPairGeneratorSpec.Builder builder = specBuilder("refused").setKeyType((String) row[0]);
            if ((Integer) row[1] != -1) {
                builder.setKeySize((Integer) row[1]);
            }
            if (row[2] != null) {
                builder.setAlgorithmParameterSpec((AlgorithmParameterSpec) row[2]);
            }
            if (row[3] == null) {
                assertEquals(name, row[2], builder.build().getAlgorithmParameterSpec());
                continue;
            }
            IllegalArgumentException refused = assertThrows(name, IllegalArgumentException.class, builder::build);
            assertEquals(name, row[3], refused.getMessage());
        }
        NoSuchAlgorithmException unknown = assertThrows(NoSuchAlgorithmException.class,
                () -> new KeyPairGeneratorSpec.Builder(new Activity()).setKeyType("AES"));
        assertEquals("Unsupported key type: AES", unknown.getMessage());
        assertThrows(IllegalArgumentException.class, () -> specBuilder("negative").setKeySize(-2));
    }

    private static int sizeOf(PrivateKey key) {
        if (key instanceof RSAKey rsa) {
            return rsa.getModulus().bitLength();
        }
        if (key instanceof ECKey ec) {
            return ec.getParams().getCurve().getField().getFieldSize();
        }
        return ((DSAKey) key).getParams().getP().bitLength();
    }
}
