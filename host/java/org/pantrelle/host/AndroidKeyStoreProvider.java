// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import org.pantrelle.device.ApiLevel;

import java.security.Provider;
import java.util.LinkedHashSet;
import java.util.Map;
import java.util.Set;

/**
 * The provider "AndroidKeyStore" with the services that code written for the platform asks for:
 * the key store, its RSA key pair generator, and the RSA cipher that works with its keys; from
 * API 23 also the AES key generator, AES/GCM cipher, and key factories that describe its keys. A
 * service the level played does not have is not there, as on such a device.
 */
public final class AndroidKeyStoreProvider extends Provider {
    public static final String NAME = "AndroidKeyStore";
    private static final long serialVersionUID = 1L;
    private static final String SINCE_LEVEL = "PantrelleSinceApiLevel";

    public AndroidKeyStoreProvider() {
        super(NAME, "1.0", "Android's key store on a desktop JVM, guarded by file permissions alone");
        putService(new Service(this, "KeyStore", NAME, AndroidKeyStoreSpi.class.getName(), null, null));
        putService(new Service(this, "KeyPairGenerator", "RSA", AndroidKeyPairGeneratorSpi.class.getName(),
                null, null));
        // "AndroidOpenSSL" comes first for a transformation asked for without a provider; from
        // API 23 it leaves the store's keys to this one.
        putService(new Service(this, "Cipher", "RSA", KeyStoreCipherSpi.class.getName(), null,
                Map.of("SupportedModes", "ECB|NONE", "SupportedPaddings", "NOPADDING|PKCS1PADDING")));
        putService(new Service(this, "KeyGenerator", "AES", AndroidKeyGeneratorSpi.class.getName(), null,
                Map.of(SINCE_LEVEL, "23")));
        // Only for the store's own keys, so that the JDK's AES keeps every other key.
        putService(new Service(this, "Cipher", "AES/GCM/NoPadding", KeyStoreAesGcmCipherSpi.class.getName(), null,
                Map.of(SINCE_LEVEL, "23", "SupportedKeyClasses", KeyStoreSecretKey.class.getName())));
        putService(new Service(this, "SecretKeyFactory", "AES", KeyStoreSecretKeyFactorySpi.class.getName(), null,
                Map.of(SINCE_LEVEL, "23")));
        for (String algorithm : new String[] {"RSA", "EC"}) {
            putService(new Service(this, "KeyFactory", algorithm, KeyStoreKeyFactorySpi.class.getName(), null,
                    Map.of(SINCE_LEVEL, "23")));
        }
    }

    @Override
    public Service getService(String type, String algorithm) {
        Service service = super.getService(type, algorithm);
        return service == null || !isPlayed(service) ? null : service;
    }

    @Override
    public Set<Service> getServices() {
        Set<Service> played = new LinkedHashSet<>();
        for (Service service : super.getServices()) {
            if (isPlayed(service)) {
                played.add(service);
            }
        }
        return played;
    }

    private static boolean isPlayed(Service service) {
        String since = service.getAttribute(SINCE_LEVEL);
        return since == null || ApiLevel.atLeast(Integer.parseInt(since));
    }
}
