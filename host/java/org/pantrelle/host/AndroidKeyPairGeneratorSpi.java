// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.KeyPairGeneratorSpec;
import java.security.GeneralSecurityException;
import java.security.InvalidAlgorithmParameterException;
import java.security.KeyPair;
import java.security.KeyPairGenerator;
import java.security.KeyPairGeneratorSpi;
import java.security.KeyStoreException;
import java.security.ProviderException;
import java.security.SecureRandom;
import java.security.cert.X509Certificate;
import java.security.spec.AlgorithmParameterSpec;

/**
 * KeyPairGenerator "RSA" of "AndroidKeyStore": makes the pair that a KeyPairGeneratorSpec
 * describes and stores it under the KeyPairGeneratorSpec's alias, as the platform's generator does.
 */
public final class AndroidKeyPairGeneratorSpi extends KeyPairGeneratorSpi {
    private KeyPairGeneratorSpec spec;
    private SecureRandom random;

    @Override
    public void initialize(int keySize, SecureRandom random) {
        throw new IllegalArgumentException("cannot specify keysize with AndroidKeyPairGenerator");
    }

    @Override
    public void initialize(AlgorithmParameterSpec params, SecureRandom random)
            throws InvalidAlgorithmParameterException {
        if (!(params instanceof KeyPairGeneratorSpec)) {
            throw new InvalidAlgorithmParameterException(
                    "params must be of type " + KeyPairGeneratorSpec.class.getName());
        }
        this.spec = (KeyPairGeneratorSpec) params;
        this.random = random;
    }

    @Override
    public KeyPair generateKeyPair() {
        if (spec == null) {
            throw new IllegalStateException(
                    "Must call initialize with an " + KeyPairGeneratorSpec.class.getName() + " first");
        }
        if (Faults.keyGenerationFails()) {
            throw new ProviderException("key generation fails (fault switched on)");
        }
        if (spec.isEncryptionRequired() && Faults.noSecureLockScreen()) {
            throw new IllegalStateException(
                    "Android keystore must be in initialized and unlocked state if encryption is required");
        }
        // A new pair replaces whatever the alias held, as on the platform.
        StoredEntry entry = newEntry();
        EntryStore store = HostKeyStore.open(HostKeyStore.location());
        try {
            store.store(entry);
        } catch (KeyStoreException e) {
            throw new ProviderException("cannot store the generated key pair", e);
        }
        return new KeyPair(entry.certificate().getPublicKey(),
                KeyStorePrivateKey.of(entry.alias(), store, entry.privateKey()));
    }

    private StoredEntry newEntry() {
        try {
            KeyPairGenerator generator = KeyPairGenerator.getInstance(spec.getKeyType(), "SunRsaSign");
            if (random == null) {
                generator.initialize(spec.getKeySize());
            } else {
                generator.initialize(spec.getKeySize(), random);
            }
            KeyPair pair = generator.generateKeyPair();
            return new StoredEntry(spec.getKeystoreAlias(), System.currentTimeMillis(), pair.getPrivate(),
                    new X509Certificate[] {SelfSignedCertificate.issue(pair, spec)});
        } catch (GeneralSecurityException e) {
            throw new ProviderException("cannot generate the key pair", e);
        }
    }
}
