// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.math.BigInteger;
import java.security.GeneralSecurityException;
import java.security.KeyFactory;
import java.security.KeyPair;
import java.security.KeyPairGenerator;
import java.security.ProviderException;
import java.security.spec.RSAKeyGenParameterSpec;
import java.security.spec.RSAPrivateCrtKeySpec;
import java.security.spec.RSAPublicKeySpec;

/**
 * The RSA key pairs of "AndroidKeyStore". Their primes come from the host's native side, which
 * finds them with libcrypto: the JDK's search runs interpreted in a short-lived VM and costs most
 * of its pair. The pair is then built as the JDK's generator builds it, into the JDK's own key
 * objects. A VM without the native side (a plain java, such as the JUnit suite's) gets the JDK
 * generator's pairs.
 */
final class RsaKeyPairs {
    private static volatile boolean nativePrimes;

    private RsaKeyPairs() {
    }

    /** Called by the native side once it has registered its method. */
    static void markRegistered() {
        nativePrimes = true;
    }

    /**
     * A pair of the size and public exponent (F4 when null) of parameters. checked is the JDK's
     * generator, initialised with the same, so that its checks of them have passed.
     */
    static KeyPair generate(KeyPairGenerator checked, RSAKeyGenParameterSpec parameters)
            throws GeneralSecurityException {
        if (!nativePrimes) {
            return checked.generateKeyPair();
        }
        int keySize = parameters.getKeysize();
        BigInteger e = parameters.getPublicExponent() == null ? RSAKeyGenParameterSpec.F4
                : parameters.getPublicExponent();
        byte[] exponent = e.toByteArray();
        int pBits = (keySize + 1) >> 1;
        int qBits = keySize - pBits;
        // The JDK's generator keeps the primes this far apart: closer ones fall to Fermat's factoring.
        BigInteger minimumDistance = BigInteger.ONE.shiftLeft(pBits - 100);
        while (true) {
            BigInteger p = prime(pBits, exponent);
            BigInteger q;
            do {
                q = prime(qBits, exponent);
            } while (p.subtract(q).abs().compareTo(minimumDistance) <= 0);
            // The primes' two top bits give n its full length; should a search ever not, its pair is not kept.
            BigInteger n = p.multiply(q);
            if (n.bitLength() != keySize) {
                continue;
            }
            KeyPair pair = fromPrimes(n, e, p, q);
            if (pair != null) {
                return pair;
            }
        }
    }

    /** The pair of n = p * q, or null for a private exponent as short as the JDK's generator refuses. */
    private static KeyPair fromPrimes(BigInteger n, BigInteger e, BigInteger p, BigInteger q)
            throws GeneralSecurityException {
        BigInteger p1 = p.subtract(BigInteger.ONE);
        BigInteger q1 = q.subtract(BigInteger.ONE);
        BigInteger lcm = p1.multiply(q1).divide(p1.gcd(q1));
        // Each prime has gcd(prime - 1, e) == 1, so e has an inverse modulo the lcm.
        BigInteger d = e.modInverse(lcm);
        if (d.compareTo(BigInteger.ONE.shiftLeft(p.bitLength())) <= 0) {
            return null;
        }
        KeyFactory factory = KeyFactory.getInstance("RSA", "SunRsaSign");
        return new KeyPair(factory.generatePublic(new RSAPublicKeySpec(n, e)),
                factory.generatePrivate(new RSAPrivateCrtKeySpec(n, e, d, p, q, d.mod(p1), d.mod(q1),
                        q.modInverse(p))));
    }

    private static BigInteger prime(int bits, byte[] publicExponent) {
        byte[] magnitude = probablePrime(bits, publicExponent);
        if (magnitude == null) {
            throw new ProviderException("cannot find a prime of " + bits + " bits");
        }
        return new BigInteger(1, magnitude);
    }

    /** A probable prime p of bits bits, its two top bits set, gcd(p - 1, publicExponent) == 1; null on failure. */
    private static native byte[] probablePrime(int bits, byte[] publicExponent);
}
