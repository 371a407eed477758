// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.security.Provider;
import java.util.Map;

/**
 * The provider "AndroidKeyStore" with the services that code written for the platform asks for:
 * the key store, its RSA key pair generator, and the RSA cipher that works with its keys.
 */
public final class AndroidKeyStoreProvider extends Provider {
    public static final String NAME = "AndroidKeyStore";
    private static final long serialVersionUID = 1L;

    public AndroidKeyStoreProvider() {
        super(NAME, "1.0", "Android's key store on a desktop JVM, guarded by file permissions alone");
        putService(new Service(this, "KeyStore", NAME, AndroidKeyStoreSpi.class.getName(), null, null));
        putService(new Service(this, "KeyPairGenerator", "RSA", AndroidKeyPairGeneratorSpi.class.getName(),
                null, null));
        // The JDK's own RSA cipher comes first wherever it can serve: it refuses mode NONE and
        // keys whose secret it cannot see.
        putService(new Service(this, "Cipher", "RSA", KeyStoreCipherSpi.class.getName(), null,
                Map.of("SupportedModes", "ECB|NONE", "SupportedPaddings", "NOPADDING|PKCS1PADDING")));
    }
}
