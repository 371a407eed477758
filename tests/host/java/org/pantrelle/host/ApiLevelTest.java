// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertThrows;

import android.security.keystore.KeyGenParameterSpec;
import android.security.keystore.KeyProperties;
import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.security.InvalidAlgorithmParameterException;
import java.security.KeyFactory;
import java.security.KeyPairGenerator;
import java.security.NoSuchAlgorithmException;
import javax.crypto.Cipher;
import javax.crypto.KeyGenerator;
import javax.crypto.SecretKeyFactory;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

/** Which level the host plays, and what a level lacks. */
public class ApiLevelTest {
    @Before
    public void install() {
        HostPlatform.install();
        ApiLevel.reset();
    }

    @After
    public void resetLevel() {
        ApiLevel.reset();
    }

    /** Rows: $PANTRELLE_HOST_API_LEVEL (null for none), what a fresh JVM plays. */
    @Test
    public void environmentChoosesTheLevel() throws Exception {
        String[][] rows = {
            {null, Integer.toString(ApiLevel.DEFAULT)},
            {"", Integer.toString(ApiLevel.DEFAULT)},
            {"18", "18"},
            {"23", "23"},
            {" 31 ", "31"},
            {"17", "refused"},
            {"99", "refused"},
            {"lollipop", "refused"},
        };
        for (String[] row : rows) {
            ProcessBuilder probe = new ProcessBuilder(Path.of(System.getProperty("java.home"), "bin", "java").toString(),
                    "-cp", System.getProperty("java.class.path"), ApiLevelProbe.class.getName());
            probe.environment().remove(ApiLevel.ENVIRONMENT_VARIABLE);
            if (row[0] != null) {
                probe.environment().put(ApiLevel.ENVIRONMENT_VARIABLE, row[0]);
            }
            probe.redirectErrorStream(true);
            Process process = probe.start();
            ByteArrayOutputStream output = new ByteArrayOutputStream();
            process.getInputStream().transferTo(output);
            assertEquals(String.valueOf(row[0]), 0, process.waitFor());
            assertEquals(String.valueOf(row[0]), row[1], output.toString(StandardCharsets.UTF_8));
        }
    }

    @Test
    public void setterOverridesAndResetReturns() {
        int fromEnvironment = ApiLevel.get();
        ApiLevel.set(30);
        assertEquals(30, ApiLevel.get());
        ApiLevel.set(18);
        assertEquals(18, ApiLevel.get());
        assertThrows(IllegalArgumentException.class, () -> ApiLevel.set(17));
        assertThrows(IllegalArgumentException.class, () -> ApiLevel.set(0));
        assertThrows(IllegalArgumentException.class, () -> ApiLevel.set(ApiLevel.MAXIMUM + 1));
        assertEquals(18, ApiLevel.get());
        ApiLevel.reset();
        assertEquals(fromEnvironment, ApiLevel.get());
    }

    /** Rows: type, algorithm of "AndroidKeyStore", the first level that has it. */
    @Test
    public void servicesArriveWithTheirLevel() throws Exception {
        Object[][] rows = {
            {"KeyStore", "AndroidKeyStore", 18},
            {"KeyPairGenerator", "RSA", 18},
            {"Cipher", "RSA/ECB/PKCS1Padding", 18},
            {"KeyGenerator", "AES", 23},
            {"Cipher", "AES/GCM/NoPadding", 23},
            {"SecretKeyFactory", "AES", 23},
            {"KeyFactory", "RSA", 23},
            {"KeyFactory", "EC", 23},
        };
        for (Object[] row : rows) {
            String type = (String) row[0];
            String algorithm = (String) row[1];
            int since = (Integer) row[2];
            for (int level : new int[] {18, 22, 23, 28, 31}) {
                ApiLevel.set(level);
                String name = type + " " + algorithm + " at " + level;
                if (level >= since) {
                    assertNotNull(name, instance(type, algorithm));
                } else {
                    assertThrows(name, NoSuchAlgorithmException.class, () -> instance(type, algorithm));
                }
            }
        }
    }

    /** Rows: what is touched, the level it arrived with. */
    @Test
    public void membersArriveWithTheirLevel() {
        Object[][] rows = {
            {"Builder(String, int)", 23},
            {"setInvalidatedByBiometricEnrollment", 24},
            {"setIsStrongBoxBacked", 28},
            {"setUnlockedDeviceRequired", 28},
            {"setUserAuthenticationParameters", 30},
            {"Builder(KeyGenParameterSpec)", 31},
        };
        for (Object[] row : rows) {
            String member = (String) row[0];
            int since = (Integer) row[1];
            ApiLevel.set(31);
            KeyGenParameterSpec spec = new KeyGenParameterSpec.Builder("a", KeyProperties.PURPOSE_ENCRYPT).build();
            ApiLevel.set(since - 1);
            Class<? extends Throwable> missing = since == 23 ? NoClassDefFoundError.class : NoSuchMethodError.class;
            assertThrows(member, missing, () -> touch(member, spec));
            ApiLevel.set(since);
            touch(member, spec);
        }
    }

    /** A spec made where the class exists is not taken by a generator of a level without it. */
    @Test
    public void generatorsOfEarlierLevelsRefuseKeyGenParameterSpec() throws Exception {
        ApiLevel.set(23);
        KeyGenParameterSpec spec = new KeyGenParameterSpec.Builder("a", KeyProperties.PURPOSE_DECRYPT).build();
        ApiLevel.set(22);
        KeyPairGenerator generator = KeyPairGenerator.getInstance("RSA", "AndroidKeyStore");
        InvalidAlgorithmParameterException refused =
                assertThrows(InvalidAlgorithmParameterException.class, () -> generator.initialize(spec));
        assertEquals("params must be of type android.security.KeyPairGeneratorSpec", refused.getMessage());
    }

    private static Object instance(String type, String algorithm) throws Exception {
        return switch (type) {
            case "KeyStore" -> java.security.KeyStore.getInstance(algorithm);
            case "KeyPairGenerator" -> KeyPairGenerator.getInstance(algorithm, "AndroidKeyStore");
            case "KeyGenerator" -> KeyGenerator.getInstance(algorithm, "AndroidKeyStore");
            case "SecretKeyFactory" -> SecretKeyFactory.getInstance(algorithm, "AndroidKeyStore");
            case "KeyFactory" -> KeyFactory.getInstance(algorithm, "AndroidKeyStore");
            default -> Cipher.getInstance(algorithm, "AndroidKeyStore");
        };
    }

    private static void touch(String member, KeyGenParameterSpec spec) {
        KeyGenParameterSpec.Builder builder = switch (member) {
            case "Builder(KeyGenParameterSpec)" -> new KeyGenParameterSpec.Builder(spec);
            default -> new KeyGenParameterSpec.Builder("b", KeyProperties.PURPOSE_ENCRYPT);
        };
        switch (member) {
            case "setInvalidatedByBiometricEnrollment" -> builder.setInvalidatedByBiometricEnrollment(false);
            case "setIsStrongBoxBacked" -> builder.setIsStrongBoxBacked(true);
            case "setUnlockedDeviceRequired" -> builder.setUnlockedDeviceRequired(true);
            case "setUserAuthenticationParameters" -> builder.setUserAuthenticationParameters(5,
                    KeyProperties.AUTH_DEVICE_CREDENTIAL);
            default -> {
            }
        }
    }
}
