// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.io.ByteArrayInputStream;
import java.math.BigInteger;
import java.security.GeneralSecurityException;
import java.security.KeyPair;
import java.security.cert.CertificateFactory;
import java.security.cert.X509Certificate;
import java.util.Date;
import java.util.Map;
import javax.security.auth.x500.X500Principal;
import org.bouncycastle.cert.X509v3CertificateBuilder;
import org.bouncycastle.cert.jcajce.JcaX509v3CertificateBuilder;
import org.bouncycastle.operator.ContentSigner;
import org.bouncycastle.operator.OperatorCreationException;
import org.bouncycastle.operator.jcajce.JcaContentSignerBuilder;

/**
 * The certificate that the platform's key store issues for a generated pair: X.509 v3, issuer
 * and subject the certificate subject the generator was given, signed with the pair's own private key
 * (RSA, EC or DSA).
 */
final class SelfSignedCertificate {
    /** What the platform's generator signs each type's certificate with. */
    private static final Map<String, String> SIGNATURE_ALGORITHMS =
            Map.of("RSA", "SHA256withRSA", "EC", "SHA256withECDSA", "DSA", "SHA1withDSA");

    private SelfSignedCertificate() {
    }

    static X509Certificate issue(KeyPair pair, X500Principal subject, BigInteger serialNumber, Date notBefore,
            Date notAfter) throws GeneralSecurityException {
        X509v3CertificateBuilder builder = new JcaX509v3CertificateBuilder(subject, serialNumber, notBefore, notAfter,
                subject, pair.getPublic());
        String signatureAlgorithm = SIGNATURE_ALGORITHMS.get(pair.getPrivate().getAlgorithm());
        ContentSigner signer;
        try {
            // No provider named: BouncyCastle builds the certificate, the JDK signs it.
            signer = new JcaContentSignerBuilder(signatureAlgorithm).build(pair.getPrivate());
        } catch (OperatorCreationException e) {
            throw new GeneralSecurityException("cannot sign with " + signatureAlgorithm, e);
        }
        byte[] der;
        try {
            der = builder.build(signer).getEncoded();
        } catch (java.io.IOException e) {
            throw new GeneralSecurityException("cannot encode the certificate", e);
        }
        return (X509Certificate) CertificateFactory.getInstance("X.509")
                .generateCertificate(new ByteArrayInputStream(der));
    }
}
