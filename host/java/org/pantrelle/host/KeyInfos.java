// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.security.keystore.KeyInfo;
import java.security.InvalidKeyException;
import java.security.Key;
import java.security.interfaces.ECKey;
import java.security.interfaces.RSAKey;
import java.security.spec.InvalidKeySpecException;

/** The KeyInfo of a key that the store handed out, as its key factories give it. */
final class KeyInfos {
    private KeyInfos() {
    }

    static KeyInfo of(Key key) throws InvalidKeySpecException {
        try {
            if (key instanceof KeyStoreSecretKey secret) {
                return of(secret.alias(), secret.liveAttributes(), secret.liveMaterial().getEncoded().length * 8);
            }
            if (key instanceof KeyStorePrivateKey ours) {
                return of(ours.alias(), ours.liveAttributes(), bits(ours));
            }
        } catch (InvalidKeyException e) {
            throw new InvalidKeySpecException(e.getMessage(), e);
        }
        throw new InvalidKeySpecException("Unsupported key type: " + (key == null ? "null" : key.getClass().getName())
                + ". KeyInfo can be obtained only for Android Keystore keys");
    }

    private static KeyInfo of(String alias, KeyAttributes attributes, int bits) {
        return PlatformObjects.create(KeyInfo.class,
                new Class<?>[] {String.class, int.class, int.class, int.class, int.class, String[].class,
                    String[].class, String[].class, String[].class, boolean.class, int.class, int.class,
                    boolean.class},
                alias, attributes.securityLevel(), attributes.origin(), attributes.keySize() > 0 ? attributes.keySize() : bits,
                attributes.purposes(), attributes.encryptionPaddings(), attributes.signaturePaddings(),
                attributes.digests(), attributes.blockModes(), attributes.userAuthenticationRequired(),
                attributes.userAuthenticationValiditySeconds(), attributes.userAuthenticationType(),
                attributes.invalidatedByBiometricEnrollment());
    }

    private static int bits(KeyStorePrivateKey key) {
        if (key instanceof RSAKey rsa) {
            return rsa.getModulus().bitLength();
        }
        if (key instanceof ECKey ec) {
            return ec.getParams().getCurve().getField().getFieldSize();
        }
        return 0;
    }
}
