// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.keystore.KeyProperties;
import java.security.AlgorithmParameters;
import java.security.GeneralSecurityException;
import java.security.InvalidAlgorithmParameterException;
import java.security.InvalidKeyException;
import java.security.Key;
import java.security.NoSuchAlgorithmException;
import java.security.ProviderException;
import java.security.SecureRandom;
import java.security.interfaces.RSAKey;
import java.security.spec.AlgorithmParameterSpec;
import javax.crypto.BadPaddingException;
import javax.crypto.Cipher;
import javax.crypto.IllegalBlockSizeException;
import javax.crypto.NoSuchPaddingException;

/**
 * Cipher "RSA" of "AndroidKeyStore", modes ECB and NONE, paddings NoPadding and PKCS1Padding: the
 * cipher that the platform offers for its key store's RSA keys and any other RSA key. The JDK's
 * own cipher does the arithmetic. It wraps and unwraps keys too, as the platform's does with its
 * key store's keys. A private key made with a KeyGenParameterSpec serves only as that spec allows
 * (see KeyAuthorization). PlatformRsaCipherSpi, the same cipher in "AndroidOpenSSL", comes first
 * for a transformation asked for without a provider.
 */
public class KeyStoreCipherSpi extends JdkBackedCipherSpi {
    private String padding = "PKCS1Padding";
    private KeyStorePrivateKey keyStoreKey;
    private KeyAttributes keyStoreKeyAttributes;
    private long beganMillis;

    @Override
    protected void engineSetMode(String mode) throws NoSuchAlgorithmException {
        if (!mode.equalsIgnoreCase("ECB") && !mode.equalsIgnoreCase("NONE")) {
            throw new NoSuchAlgorithmException("Unsupported mode " + mode);
        }
    }

    @Override
    protected void engineSetPadding(String padding) throws NoSuchPaddingException {
        if (padding.equalsIgnoreCase("NoPadding")) {
            this.padding = "NoPadding";
        } else if (padding.equalsIgnoreCase("PKCS1Padding")) {
            this.padding = "PKCS1Padding";
        } else {
            throw new NoSuchPaddingException("Unsupported padding " + padding);
        }
    }

    @Override
    protected int engineGetBlockSize() {
        return 0;
    }

    @Override
    protected byte[] engineGetIV() {
        return null;
    }

    @Override
    protected AlgorithmParameters engineGetParameters() {
        return null;
    }

    @Override
    protected int engineGetKeySize(Key key) throws InvalidKeyException {
        if (!(key instanceof RSAKey rsa)) {
            throw new InvalidKeyException("not an RSA key: " + key.getClass().getName());
        }
        return rsa.getModulus().bitLength();
    }

    /** Whether this cipher serves the key store's private keys; the key store's own always does. */
    boolean takesKeyStoreKeys() {
        return true;
    }

    @Override
    protected void engineInit(int opmode, Key key, SecureRandom random) throws InvalidKeyException {
        Key usable = key;
        keyStoreKey = null;
        if (key instanceof KeyStorePrivateKey && !takesKeyStoreKeys()) {
            throw new InvalidKeyException("AndroidKeyStore keys are used through the AndroidKeyStore provider");
        }
        if (key instanceof KeyStorePrivateKey ours) {
            usable = ours.liveMaterial();
            keyStoreKeyAttributes = ours.liveAttributes();
            KeyAuthorization.begin(keyStoreKeyAttributes,
                    opmode == Cipher.ENCRYPT_MODE || opmode == Cipher.WRAP_MODE ? KeyProperties.PURPOSE_ENCRYPT
                            : KeyProperties.PURPOSE_DECRYPT, null, padding);
            keyStoreKey = ours;
            beganMillis = DeviceState.clockMillis();
        }
        if (!(usable instanceof RSAKey)) {
            throw new InvalidKeyException("not an RSA key: " + (key == null ? "null" : key.getClass().getName()));
        }
        try {
            cipher = Cipher.getInstance("RSA/ECB/" + padding, "SunJCE");
        } catch (GeneralSecurityException e) {
            throw new ProviderException("the JDK offers no RSA/ECB/" + padding, e);
        }
        if (random == null) {
            cipher.init(opmode, usable);
        } else {
            cipher.init(opmode, usable, random);
        }
    }

    @Override
    protected void engineInit(int opmode, Key key, AlgorithmParameterSpec params, SecureRandom random)
            throws InvalidKeyException, InvalidAlgorithmParameterException {
        initWithoutParameters(opmode, key, params, random);
    }

    @Override
    protected void engineInit(int opmode, Key key, AlgorithmParameters params, SecureRandom random)
            throws InvalidKeyException, InvalidAlgorithmParameterException {
        initWithoutParameters(opmode, key, params, random);
    }

    private void initWithoutParameters(int opmode, Key key, Object params, SecureRandom random)
            throws InvalidKeyException, InvalidAlgorithmParameterException {
        if (params != null) {
            throw new InvalidAlgorithmParameterException("RSA with " + padding + " takes no parameters");
        }
        engineInit(opmode, key, random);
    }

    @Override
    protected byte[] engineWrap(Key key) throws IllegalBlockSizeException, InvalidKeyException {
        requireUsableKey();
        return cipher.wrap(key);
    }

    @Override
    protected Key engineUnwrap(byte[] wrappedKey, String wrappedKeyAlgorithm, int wrappedKeyType)
            throws InvalidKeyException, NoSuchAlgorithmException {
        try {
            requireUsableKey();
        } catch (IllegalBlockSizeException e) {
            throw new InvalidKeyException(e.getMessage(), e);
        }
        return cipher.unwrap(wrappedKey, wrappedKeyAlgorithm, wrappedKeyType);
    }

    /** The private key's entry may have been deleted since init. */
    @Override
    void requireLiveKey() throws BadPaddingException, IllegalBlockSizeException {
        if (keyStoreKey == null) {
            return;
        }
        if (!keyStoreKey.isLive()) {
            throw new BadPaddingException("the entry of this key was deleted from AndroidKeyStore");
        }
        KeyAuthorization.finish(keyStoreKeyAttributes, beganMillis);
    }

    private void requireUsableKey() throws IllegalBlockSizeException, InvalidKeyException {
        try {
            requireLiveKey();
        } catch (BadPaddingException e) {
            throw new InvalidKeyException(e.getMessage(), e);
        }
    }
}
