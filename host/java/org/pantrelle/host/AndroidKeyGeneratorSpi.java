// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.keystore.KeyGenParameterSpec;
import java.security.GeneralSecurityException;
import java.security.InvalidAlgorithmParameterException;
import java.security.ProviderException;
import java.security.SecureRandom;
import java.security.cert.X509Certificate;
import java.security.spec.AlgorithmParameterSpec;
import javax.crypto.KeyGenerator;
import javax.crypto.KeyGeneratorSpi;
import javax.crypto.SecretKey;

/**
 * KeyGenerator "AES" of "AndroidKeyStore" (API 23): makes the key that a KeyGenParameterSpec
 * describes, keeps it in the store under the alias it names, and hands out only a handle to it.
 */
public final class AndroidKeyGeneratorSpi extends KeyGeneratorSpi {
    private static final String ALGORITHM = "AES";
    private static final int DEFAULT_KEY_SIZE = 128;
    private static final String FAILED = "Failed to generate key";

    private KeyGenParameterSpec spec;
    private int keySize;
    private SecureRandom random;

    @Override
    protected void engineInit(SecureRandom random) {
        throw new UnsupportedOperationException(
                "Cannot initialize without a " + KeyGenParameterSpec.class.getName() + " parameter");
    }

    @Override
    protected void engineInit(int keySize, SecureRandom random) {
        throw new UnsupportedOperationException(
                "Cannot initialize without a " + KeyGenParameterSpec.class.getName() + " parameter");
    }

    @Override
    protected void engineInit(AlgorithmParameterSpec params, SecureRandom random)
            throws InvalidAlgorithmParameterException {
        spec = null;
        if (!(params instanceof KeyGenParameterSpec keyGenSpec)) {
            throw new InvalidAlgorithmParameterException(
                    "Cannot initialize without a " + KeyGenParameterSpec.class.getName() + " parameter");
        }
        int size = keyGenSpec.getKeySize() == -1 ? DEFAULT_KEY_SIZE : keyGenSpec.getKeySize();
        if (size != 128 && size != 192 && size != 256) {
            throw new InvalidAlgorithmParameterException("Unsupported key size: " + size);
        }
        KeyGenerationChecks.requireUsableAuthentication(keyGenSpec);
        spec = keyGenSpec;
        keySize = size;
        this.random = random;
    }

    @Override
    protected SecretKey engineGenerateKey() {
        if (spec == null) {
            throw new IllegalStateException("Not initialized");
        }
        KeyAuthorization.requireIdleKeyStore(FAILED);
        KeyLimit.requireRoom(FAILED);
        int securityLevel = KeyGenerationChecks.securityLevel(spec, FAILED);
        SecretKey material;
        try {
            KeyGenerator generator = KeyGenerator.getInstance(ALGORITHM, "SunJCE");
            if (random == null) {
                generator.init(keySize);
            } else {
                generator.init(keySize, random);
            }
            material = generator.generateKey();
        } catch (GeneralSecurityException e) {
            throw new ProviderException(FAILED, e);
        }
        StoredEntry entry = new StoredEntry(spec.getKeystoreAlias(), System.currentTimeMillis(), null,
                new X509Certificate[0], material,
                KeyAttributes.generated(spec, keySize, securityLevel));
        EntryStore store = HostKeyStore.storeGenerated(entry, "key");
        return new KeyStoreSecretKey(entry.alias(), store, material);
    }
}
