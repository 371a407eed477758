// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.security.Provider;

/** The provider "AndroidKeyStore" with the two services that code written for the platform asks for. */
public final class AndroidKeyStoreProvider extends Provider {
    public static final String NAME = "AndroidKeyStore";
    private static final long serialVersionUID = 1L;

    public AndroidKeyStoreProvider() {
        super(NAME, "1.0", "Android's key store on a desktop JVM, guarded by file permissions alone");
        putService(new Service(this, "KeyStore", NAME, AndroidKeyStoreSpi.class.getName(), null, null));
        putService(new Service(this, "KeyPairGenerator", "RSA", AndroidKeyPairGeneratorSpi.class.getName(),
                null, null));
    }
}
