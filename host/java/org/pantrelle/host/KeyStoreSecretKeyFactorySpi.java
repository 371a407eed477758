// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.keystore.KeyInfo;
import java.security.InvalidKeyException;
import java.security.spec.InvalidKeySpecException;
import java.security.spec.KeySpec;
import javax.crypto.SecretKey;
import javax.crypto.SecretKeyFactorySpi;

/**
 * SecretKeyFactory "AES" of "AndroidKeyStore" (API 23): it describes the store's secret keys as
 * KeyInfo, and nothing else, as their material never leaves the store.
 */
public final class KeyStoreSecretKeyFactorySpi extends SecretKeyFactorySpi {
    @Override
    protected KeySpec engineGetKeySpec(SecretKey key, Class<?> keySpec) throws InvalidKeySpecException {
        if (keySpec == null) {
            throw new InvalidKeySpecException("keySpecClass == null");
        }
        if (!(key instanceof KeyStoreSecretKey)) {
            throw new InvalidKeySpecException("Only Android KeyStore secret keys supported: "
                    + (key == null ? "null" : key.getClass().getName()));
        }
        if (!KeyInfo.class.equals(keySpec)) {
            throw new InvalidKeySpecException("Unsupported key spec: " + keySpec.getName());
        }
        return KeyInfos.of(key);
    }

    @Override
    protected SecretKey engineGenerateSecret(KeySpec keySpec) throws InvalidKeySpecException {
        throw new InvalidKeySpecException("To generate secret key in Android Keystore, use KeyGenerator initialized with "
                + "android.security.keystore.KeyGenParameterSpec");
    }

    @Override
    protected SecretKey engineTranslateKey(SecretKey key) throws InvalidKeyException {
        throw new InvalidKeyException("To import a secret key into Android Keystore, use KeyStore.setEntry");
    }
}
