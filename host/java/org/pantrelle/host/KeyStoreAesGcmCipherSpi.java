// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.keystore.KeyProperties;
import java.nio.ByteBuffer;
import java.security.AlgorithmParameters;
import java.security.GeneralSecurityException;
import java.security.InvalidAlgorithmParameterException;
import java.security.InvalidKeyException;
import java.security.Key;
import java.security.NoSuchAlgorithmException;
import java.security.NoSuchProviderException;
import java.security.ProviderException;
import java.security.SecureRandom;
import java.security.spec.AlgorithmParameterSpec;
import java.security.spec.InvalidParameterSpecException;
import javax.crypto.AEADBadTagException;
import javax.crypto.Cipher;
import javax.crypto.IllegalBlockSizeException;
import javax.crypto.NoSuchPaddingException;
import javax.crypto.spec.GCMParameterSpec;

/**
 * Cipher "AES/GCM/NoPadding" of "AndroidKeyStore" (API 23), for the store's secret keys only. As
 * on a device, a key that requires randomized encryption (the default) refuses an IV from the
 * caller when encrypting: the cipher makes one, which getIV() then gives. The JDK's GCM does the
 * arithmetic; the key's material never leaves this provider.
 */
public final class KeyStoreAesGcmCipherSpi extends JdkBackedCipherSpi {
    private static final int IV_BYTES = 12;
    private static final int DEFAULT_TAG_BITS = 128;

    private KeyStoreSecretKey key;
    private KeyAttributes attributes;
    private GCMParameterSpec parameters;
    private long beganMillis;

    @Override
    protected void engineSetMode(String mode) throws NoSuchAlgorithmException {
        if (!mode.equalsIgnoreCase(KeyProperties.BLOCK_MODE_GCM)) {
            throw new NoSuchAlgorithmException("Unsupported block mode: " + mode);
        }
    }

    @Override
    protected void engineSetPadding(String padding) throws NoSuchPaddingException {
        if (!padding.equalsIgnoreCase(KeyProperties.ENCRYPTION_PADDING_NONE)) {
            throw new NoSuchPaddingException("Unsupported padding: " + padding);
        }
    }

    @Override
    protected int engineGetBlockSize() {
        return 16;
    }

    @Override
    protected byte[] engineGetIV() {
        return parameters == null ? null : parameters.getIV();
    }

    @Override
    protected AlgorithmParameters engineGetParameters() {
        if (parameters == null) {
            return null;
        }
        try {
            AlgorithmParameters gcm = AlgorithmParameters.getInstance("GCM");
            gcm.init(parameters);
            return gcm;
        } catch (GeneralSecurityException e) {
            throw new ProviderException("the JDK cannot describe GCM parameters", e);
        }
    }

    @Override
    protected int engineGetKeySize(Key key) throws InvalidKeyException {
        return ourKey(key).liveMaterial().getEncoded().length * 8;
    }

    @Override
    protected void engineInit(int opmode, Key key, SecureRandom random) throws InvalidKeyException {
        try {
            engineInit(opmode, key, (AlgorithmParameterSpec) null, random);
        } catch (InvalidAlgorithmParameterException e) {
            throw new InvalidKeyException(e.getMessage(), e);
        }
    }

    @Override
    protected void engineInit(int opmode, Key key, AlgorithmParameters params, SecureRandom random)
            throws InvalidKeyException, InvalidAlgorithmParameterException {
        GCMParameterSpec spec = null;
        if (params != null) {
            try {
                spec = params.getParameterSpec(GCMParameterSpec.class);
            } catch (InvalidParameterSpecException e) {
                throw new InvalidAlgorithmParameterException("Only GCM parameters are supported", e);
            }
        }
        engineInit(opmode, key, spec, random);
    }

    @Override
    protected void engineInit(int opmode, Key key, AlgorithmParameterSpec params, SecureRandom random)
            throws InvalidKeyException, InvalidAlgorithmParameterException {
        KeyStoreSecretKey ours = ourKey(key);
        boolean encrypting = opmode == Cipher.ENCRYPT_MODE;
        if (!encrypting && opmode != Cipher.DECRYPT_MODE) {
            throw new UnsupportedOperationException("AES/GCM/NoPadding of AndroidKeyStore only encrypts and decrypts");
        }
        if (params != null && !(params instanceof GCMParameterSpec)) {
            throw new InvalidAlgorithmParameterException("Only GCMParameterSpec supported");
        }
        KeyAttributes allowed = ours.liveAttributes();
        KeyAuthorization.begin(allowed, encrypting ? KeyProperties.PURPOSE_ENCRYPT : KeyProperties.PURPOSE_DECRYPT,
                KeyProperties.BLOCK_MODE_GCM, KeyProperties.ENCRYPTION_PADDING_NONE);
        GCMParameterSpec gcm = (GCMParameterSpec) params;
        if (encrypting && gcm != null && allowed.randomizedEncryptionRequired()) {
            throw new InvalidAlgorithmParameterException("Caller-provided IV not permitted");
        }
        if (!encrypting && gcm == null) {
            throw new InvalidAlgorithmParameterException("IV required when decrypting"
                    + ". Use IvParameterSpec or AlgorithmParameters to provide it.");
        }
        if (gcm == null) {
            byte[] iv = new byte[IV_BYTES];
            (random == null ? new SecureRandom() : random).nextBytes(iv);
            gcm = new GCMParameterSpec(DEFAULT_TAG_BITS, iv);
        }
        try {
            Cipher jdkCipher = Cipher.getInstance("AES/GCM/NoPadding", "SunJCE");
            jdkCipher.init(opmode, ours.liveMaterial(), gcm);
            cipher = jdkCipher;
        } catch (NoSuchAlgorithmException | NoSuchPaddingException | NoSuchProviderException e) {
            throw new ProviderException("the JDK offers no AES/GCM/NoPadding", e);
        }
        this.key = ours;
        attributes = allowed;
        parameters = gcm;
        beganMillis = DeviceState.clockMillis();
    }

    @Override
    protected void engineUpdateAAD(byte[] src, int offset, int len) {
        cipher.updateAAD(src, offset, len);
    }

    @Override
    protected void engineUpdateAAD(ByteBuffer src) {
        cipher.updateAAD(src);
    }

    @Override
    void requireLiveKey() throws IllegalBlockSizeException, AEADBadTagException {
        if (!key.isLive()) {
            throw new AEADBadTagException("the entry of this key was deleted from AndroidKeyStore");
        }
        KeyAuthorization.finish(attributes, beganMillis);
    }

    private static KeyStoreSecretKey ourKey(Key key) throws InvalidKeyException {
        if (!(key instanceof KeyStoreSecretKey ours) || !"AES".equals(ours.getAlgorithm())) {
            throw new InvalidKeyException("Unsupported key: " + (key == null ? "null" : key.getClass().getName()));
        }
        return ours;
    }
}
