// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import android.security.KeyPairGeneratorSpec;
import android.security.keystore.KeyGenParameterSpec;
import android.security.keystore.KeyProperties;
import java.security.GeneralSecurityException;
import java.security.InvalidAlgorithmParameterException;
import java.security.KeyPair;
import java.security.KeyPairGenerator;
import java.security.KeyPairGeneratorSpi;
import java.security.ProviderException;
import java.security.SecureRandom;
import java.security.cert.X509Certificate;
import java.security.spec.AlgorithmParameterSpec;
import java.security.spec.DSAParameterSpec;
import java.security.spec.RSAKeyGenParameterSpec;
import java.util.Map;

/**
 * KeyPairGenerator "RSA" of "AndroidKeyStore": makes the pair that a KeyPairGeneratorSpec, or
 * from API 23 a KeyGenParameterSpec, describes and stores it under the alias named there, as the
 * platform's generator does. The key type of a KeyPairGeneratorSpec wins over the generator's
 * algorithm, as on the platform: from API 19 it may ask for an EC or (up to API 22) a DSA pair.
 */
public final class AndroidKeyPairGeneratorSpi extends KeyPairGeneratorSpi {
    private static final int DEFAULT_KEY_SIZE = 2048;
    /** The JDK provider that makes each type's pairs, so that this provider never asks itself. */
    private static final Map<String, String> JDK_GENERATORS = Map.of("RSA", "SunRsaSign", "EC", "SunEC", "DSA", "SUN");

    private KeyPairGeneratorSpec legacySpec;
    private KeyGenParameterSpec spec;
    // EC and DSA pairs draw on it, and RSA pairs in a VM without the host's native primes; those come
    // from OpenSSL's CSPRNG, as a device's key store has a generator of its own.
    private SecureRandom random;

    @Override
    public void initialize(int keySize, SecureRandom random) {
        throw new IllegalArgumentException("cannot specify keysize with AndroidKeyPairGenerator");
    }

    @Override
    public void initialize(AlgorithmParameterSpec params, SecureRandom random)
            throws InvalidAlgorithmParameterException {
        legacySpec = null;
        spec = null;
        if (params instanceof KeyGenParameterSpec modern && ApiLevel.atLeast(23)) {
            KeyGenerationChecks.requireUsableAuthentication(modern);
            spec = modern;
        } else if (params instanceof KeyPairGeneratorSpec legacy) {
            legacySpec = legacy;
        } else {
            throw new InvalidAlgorithmParameterException("params must be of type " + (ApiLevel.atLeast(23)
                    ? KeyGenParameterSpec.class.getName() + " or " : "") + KeyPairGeneratorSpec.class.getName());
        }
        this.random = random;
    }

    @Override
    public KeyPair generateKeyPair() {
        if (legacySpec == null && spec == null) {
            throw new IllegalStateException(
                    "Must call initialize with an " + KeyPairGeneratorSpec.class.getName() + " first");
        }
        if (Faults.keyGenerationFails()) {
            throw new ProviderException("key generation fails (fault switched on)");
        }
        KeyAuthorization.requireIdleKeyStore(failure());
        boolean encryptionRequired = legacySpec != null && legacySpec.isEncryptionRequired() && !ApiLevel.atLeast(31);
        if (encryptionRequired && Faults.noSecureLockScreen()) {
            throw new IllegalStateException(ApiLevel.atLeast(23)
                    ? "Encryption at rest using secure lock screen credential requested for key pair, but the user"
                            + " has not yet entered the credential"
                    : "Android keystore must be in initialized and unlocked state if encryption is required");
        }
        int securityLevel = spec == null ? KeyProperties.SECURITY_LEVEL_SOFTWARE
                : KeyGenerationChecks.securityLevel(spec, failure());
        // A new pair replaces whatever the alias held, as on the platform.
        StoredEntry entry = newEntry(encryptionRequired, securityLevel);
        EntryStore store = HostKeyStore.storeGenerated(entry, "key pair");
        return new KeyPair(entry.certificate().getPublicKey(),
                KeyStorePrivateKey.of(entry, store));
    }

    /** The message of a failed generation, which gained its full stop with API 31. */
    private static String failure() {
        return ApiLevel.atLeast(31) ? "Failed to generate key pair." : "Failed to generate key pair";
    }

    private StoredEntry newEntry(boolean encryptionRequired, int securityLevel) {
        // API 18's KeyPairGeneratorSpec has no key type or size: its pairs are RSA of 2048 bits.
        boolean typedSpec = legacySpec != null && ApiLevel.atLeast(19);
        String algorithm = typedSpec ? legacySpec.getKeyType().toUpperCase(java.util.Locale.ROOT) : "RSA";
        int keySize = typedSpec ? legacySpec.getKeySize()
                : legacySpec != null || spec.getKeySize() == -1 ? DEFAULT_KEY_SIZE : spec.getKeySize();
        AlgorithmParameterSpec parameters = typedSpec ? legacySpec.getAlgorithmParameterSpec() : null;
        try {
            KeyPairGenerator generator = KeyPairGenerator.getInstance(algorithm, JDK_GENERATORS.get(algorithm));
            // An EC key's KeyPairGeneratorSpec names no curve beyond the size, as the platform's key store takes it.
            if (parameters instanceof RSAKeyGenParameterSpec || parameters instanceof DSAParameterSpec) {
                generator.initialize(parameters, random);
            } else if (random == null) {
                generator.initialize(keySize);
            } else {
                generator.initialize(keySize, random);
            }
            // The JDK's generator has checked the size and the exponent; RsaKeyPairs makes the pair.
            KeyPair pair = !algorithm.equals("RSA") ? generator.generateKeyPair()
                    : RsaKeyPairs.generate(generator, parameters instanceof RSAKeyGenParameterSpec rsaParameters
                            ? rsaParameters : new RSAKeyGenParameterSpec(keySize, RSAKeyGenParameterSpec.F4));
            X509Certificate certificate = legacySpec != null
                    ? SelfSignedCertificate.issue(pair, legacySpec.getSubjectDN(), legacySpec.getSerialNumber(),
                            legacySpec.getStartDate(), legacySpec.getEndDate())
                    : SelfSignedCertificate.issue(pair, spec.getCertificateSubject(), spec.getCertificateSerialNumber(),
                            spec.getCertificateNotBefore(), spec.getCertificateNotAfter());
            String alias = legacySpec != null ? legacySpec.getKeystoreAlias() : spec.getKeystoreAlias();
            KeyAttributes attributes = spec != null ? KeyAttributes.generated(spec, keySize, securityLevel)
                    : encryptionRequired ? KeyAttributes.legacy(KeyProperties.ORIGIN_GENERATED, keySize, true)
                    : KeyAttributes.LEGACY;
            return new StoredEntry(alias, System.currentTimeMillis(), pair.getPrivate(),
                    new X509Certificate[] {certificate}, null, attributes);
        } catch (IllegalArgumentException | GeneralSecurityException e) {
            throw new ProviderException("cannot generate the key pair", e);
        }
    }
}
