// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

/**
 * Cipher "RSA" of "AndroidOpenSSL": one cipher for every RSA key, as the platform's OpenSSL
 * provider is. Up to API 22 the key store's private keys are OpenSSL keys, so it takes them too,
 * and a cipher set up with a public key can be set up again with the key store's private key.
 * From API 23 the key store's keys are the AndroidKeyStore provider's alone.
 */
public final class PlatformRsaCipherSpi extends KeyStoreCipherSpi {
    @Override
    boolean takesKeyStoreKeys() {
        return !ApiLevel.atLeast(23);
    }
}
