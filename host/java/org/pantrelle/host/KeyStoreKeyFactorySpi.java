// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.keystore.KeyInfo;
import java.security.InvalidKeyException;
import java.security.Key;
import java.security.KeyFactorySpi;
import java.security.PrivateKey;
import java.security.PublicKey;
import java.security.spec.InvalidKeySpecException;
import java.security.spec.KeySpec;

/**
 * KeyFactory "RSA" and "EC" of "AndroidKeyStore" (API 23): it describes the store's private keys
 * as KeyInfo, and nothing else, as their material never leaves the store.
 */
public final class KeyStoreKeyFactorySpi extends KeyFactorySpi {
    @Override
    protected <T extends KeySpec> T engineGetKeySpec(Key key, Class<T> keySpec) throws InvalidKeySpecException {
        if (keySpec == null) {
            throw new InvalidKeySpecException("keySpecClass == null");
        }
        if (!(key instanceof KeyStorePrivateKey)) {
            throw new InvalidKeySpecException("Unsupported key type: " + (key == null ? "null" : key.getClass().getName())
                    + ". This KeyFactory supports only Android Keystore keys");
        }
        if (!KeyInfo.class.equals(keySpec)) {
            throw new InvalidKeySpecException("Key material export of Android Keystore private keys is not supported");
        }
        return keySpec.cast(KeyInfos.of(key));
    }

    @Override
    protected PrivateKey engineGeneratePrivate(KeySpec spec) throws InvalidKeySpecException {
        throw new InvalidKeySpecException("To generate a key pair in Android Keystore, use KeyPairGenerator initialized"
                + " with android.security.keystore.KeyGenParameterSpec");
    }

    @Override
    protected PublicKey engineGeneratePublic(KeySpec spec) throws InvalidKeySpecException {
        throw new InvalidKeySpecException("To generate a key pair in Android Keystore, use KeyPairGenerator initialized"
                + " with android.security.keystore.KeyGenParameterSpec");
    }

    @Override
    protected Key engineTranslateKey(Key key) throws InvalidKeyException {
        throw new InvalidKeyException("To import a key into Android Keystore, use KeyStore.setEntry");
    }
}
