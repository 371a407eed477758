// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import javax.crypto.BadPaddingException;
import javax.crypto.Cipher;
import javax.crypto.CipherSpi;
import javax.crypto.IllegalBlockSizeException;
import javax.crypto.ShortBufferException;

/**
 * A cipher of "AndroidKeyStore" whose arithmetic a JDK cipher does. The subclass's init makes
 * that cipher; every final step first asks the subclass whether its key may still serve.
 */
abstract class JdkBackedCipherSpi extends CipherSpi {
    Cipher cipher;

    /** Fails when the key's entry was deleted, or its use ended, since init. */
    abstract void requireLiveKey() throws IllegalBlockSizeException, BadPaddingException;

    @Override
    protected int engineGetOutputSize(int inputLen) {
        return cipher.getOutputSize(inputLen);
    }

    // Cipher passes a null input for no input, which its own public methods refuse.

    @Override
    protected byte[] engineUpdate(byte[] input, int inputOffset, int inputLen) {
        return cipher.update(orEmpty(input), inputOffset, inputLen);
    }

    @Override
    protected int engineUpdate(byte[] input, int inputOffset, int inputLen, byte[] output, int outputOffset)
            throws ShortBufferException {
        return cipher.update(orEmpty(input), inputOffset, inputLen, output, outputOffset);
    }

    @Override
    protected byte[] engineDoFinal(byte[] input, int inputOffset, int inputLen)
            throws IllegalBlockSizeException, BadPaddingException {
        requireLiveKey();
        return cipher.doFinal(orEmpty(input), inputOffset, inputLen);
    }

    @Override
    protected int engineDoFinal(byte[] input, int inputOffset, int inputLen, byte[] output, int outputOffset)
            throws ShortBufferException, IllegalBlockSizeException, BadPaddingException {
        requireLiveKey();
        return cipher.doFinal(orEmpty(input), inputOffset, inputLen, output, outputOffset);
    }

    private static byte[] orEmpty(byte[] input) {
        return input == null ? new byte[0] : input;
    }
}
