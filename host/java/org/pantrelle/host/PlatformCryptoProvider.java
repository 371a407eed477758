// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.security.Provider;
import java.util.Map;

/**
 * The provider "AndroidOpenSSL", first in the list as the platform's OpenSSL provider is, with
 * those of its services whose behaviour code written for the platform meets with the key store:
 * the RSA cipher that serves every RSA key, the X.509 certificate factory, and the DSA key
 * factory whose keys' parameters compare by value. Everything else stays the JDK's.
 */
public final class PlatformCryptoProvider extends Provider {
    public static final String NAME = "AndroidOpenSSL";
    private static final long serialVersionUID = 1L;

    public PlatformCryptoProvider() {
        super(NAME, "1.0", "The platform's RSA cipher, X.509 certificate factory and DSA key factory over the JDK's");
        putService(new Service(this, "Cipher", "RSA", PlatformRsaCipherSpi.class.getName(), null,
                Map.of("SupportedModes", "ECB|NONE", "SupportedPaddings", "NOPADDING|PKCS1PADDING")));
        putService(new Service(this, "CertificateFactory", "X.509", PlatformCertificateFactorySpi.class.getName(),
                null, null));
        putService(new Service(this, "KeyFactory", "DSA", PlatformDsaKeyFactorySpi.class.getName(), null, null));
    }
}
