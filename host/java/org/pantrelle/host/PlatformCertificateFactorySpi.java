// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.io.InputStream;
import java.security.cert.CRL;
import java.security.cert.CRLException;
import java.security.cert.CertPath;
import java.security.cert.Certificate;
import java.security.cert.CertificateException;
import java.security.cert.CertificateFactory;
import java.security.cert.CertificateFactorySpi;
import java.security.cert.X509Certificate;
import java.util.ArrayList;
import java.util.Collection;
import java.util.Iterator;
import java.util.List;

/**
 * CertificateFactory "X.509" of "AndroidOpenSSL": the JDK's parsing, with certificates whose
 * getSubjectDN() and getIssuerDN() are X500Principals, as the platform's factory makes them (see
 * KeyStoreCertificate). CRLs and certification paths are the JDK's own.
 */
public final class PlatformCertificateFactorySpi extends CertificateFactorySpi {
    private final CertificateFactory jdk;

    public PlatformCertificateFactorySpi() throws CertificateException {
        try {
            jdk = CertificateFactory.getInstance("X.509", "SUN");
        } catch (java.security.NoSuchProviderException e) {
            throw new CertificateException("the JDK offers no X.509 certificate factory", e);
        }
    }

    @Override
    public Certificate engineGenerateCertificate(InputStream in) throws CertificateException {
        return KeyStoreCertificate.of((X509Certificate) jdk.generateCertificate(in));
    }

    @Override
    public Collection<? extends Certificate> engineGenerateCertificates(InputStream in) throws CertificateException {
        List<Certificate> certificates = new ArrayList<>();
        for (Certificate certificate : jdk.generateCertificates(in)) {
            certificates.add(KeyStoreCertificate.of((X509Certificate) certificate));
        }
        return certificates;
    }

    @Override
    public CRL engineGenerateCRL(InputStream in) throws CRLException {
        return jdk.generateCRL(in);
    }

    @Override
    public Collection<? extends CRL> engineGenerateCRLs(InputStream in) throws CRLException {
        return jdk.generateCRLs(in);
    }

    @Override
    public CertPath engineGenerateCertPath(InputStream in) throws CertificateException {
        return jdk.generateCertPath(in);
    }

    @Override
    public CertPath engineGenerateCertPath(InputStream in, String encoding) throws CertificateException {
        return jdk.generateCertPath(in, encoding);
    }

    @Override
    public CertPath engineGenerateCertPath(List<? extends Certificate> certificates) throws CertificateException {
        return jdk.generateCertPath(certificates);
    }

    @Override
    public Iterator<String> engineGetCertPathEncodings() {
        return jdk.getCertPathEncodings();
    }
}
