// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.nio.BufferUnderflowException;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.security.GeneralSecurityException;
import java.security.KeyFactory;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.security.PrivateKey;
import java.security.cert.CertificateFactory;
import java.security.cert.X509Certificate;
import java.security.spec.PKCS8EncodedKeySpec;
import java.io.ByteArrayInputStream;
import java.util.HexFormat;
import java.util.regex.Pattern;

/**
 * The file of one entry and its name.
 *
 * Layout, big-endian: magic "PHKS", version (u16), alias length in UTF-16 code units (i32) and
 * the code units, creation time in ms since the epoch (i64), PKCS#8 private key length (i32)
 * and bytes, X.509 certificate DER length (i32) and bytes, and nothing after. The alias is kept
 * as UTF-16 code units because every Java string survives them, unpaired surrogates included,
 * which an encoding into UTF-8 would replace.
 */
final class EntryFile {
    private static final int MAGIC = 0x50484b53; // "PHKS"
    private static final short VERSION = 1;
    private static final String SUFFIX = ".key";
    private static final Pattern NAME = Pattern.compile("[0-9a-f]{64}\\" + SUFFIX);

    private EntryFile() {
    }

    /**
     * The file name of an alias: a digest in hex, so that no alias ("../x", "a/b", "", a very
     * long one) can name a path outside the directory or exceed the file system's name limit.
     */
    static String fileName(String alias) {
        try {
            MessageDigest digest = MessageDigest.getInstance("SHA-256");
            return HexFormat.of().formatHex(digest.digest(aliasBytes(alias))) + SUFFIX;
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException("the JDK has no SHA-256", e);
        }
    }

    static boolean isEntryFileName(String name) {
        return NAME.matcher(name).matches();
    }

    static byte[] encode(StoredEntry entry) {
        byte[] alias = aliasBytes(entry.alias());
        byte[] key = entry.privateKey().getEncoded();
        byte[] certificate;
        try {
            certificate = entry.certificate().getEncoded();
        } catch (GeneralSecurityException e) {
            throw new IllegalStateException("a certificate made here could not be encoded", e);
        }
        ByteBuffer out = ByteBuffer.allocate(4 + 2 + 4 + alias.length + 8 + 4 + key.length + 4 + certificate.length);
        out.putInt(MAGIC).putShort(VERSION);
        out.putInt(entry.alias().length()).put(alias);
        out.putLong(entry.creationMillis());
        out.putInt(key.length).put(key);
        out.putInt(certificate.length).put(certificate);
        return out.array();
    }

    /** The alias a file says it holds, reading no more than its header. */
    static String decodeAlias(byte[] file) throws MalformedEntryException {
        return readAlias(header(file));
    }

    static StoredEntry decode(byte[] file) throws MalformedEntryException {
        ByteBuffer in = header(file);
        String alias = readAlias(in);
        try {
            long creationMillis = in.getLong();
            byte[] key = readBytes(in, in.getInt());
            byte[] certificate = readBytes(in, in.getInt());
            if (in.hasRemaining()) {
                throw new MalformedEntryException("trailing bytes after the certificate");
            }
            PrivateKey privateKey = KeyFactory.getInstance("RSA").generatePrivate(new PKCS8EncodedKeySpec(key));
            X509Certificate x509 = (X509Certificate) CertificateFactory.getInstance("X.509")
                    .generateCertificate(new ByteArrayInputStream(certificate));
            return new StoredEntry(alias, creationMillis, privateKey, x509);
        } catch (BufferUnderflowException e) {
            throw new MalformedEntryException("truncated", e);
        } catch (GeneralSecurityException | ClassCastException e) {
            throw new MalformedEntryException("key or certificate cannot be decoded", e);
        }
    }

    private static byte[] aliasBytes(String alias) {
        ByteBuffer bytes = ByteBuffer.allocate(alias.length() * 2);
        bytes.asCharBuffer().put(alias);
        return bytes.array();
    }

    private static ByteBuffer header(byte[] file) throws MalformedEntryException {
        ByteBuffer in = ByteBuffer.wrap(file);
        try {
            if (in.getInt() != MAGIC) {
                throw new MalformedEntryException("not an entry file");
            }
            short version = in.getShort();
            if (version != VERSION) {
                throw new MalformedEntryException("unknown version " + version);
            }
        } catch (BufferUnderflowException e) {
            throw new MalformedEntryException("truncated", e);
        }
        return in;
    }

    private static String readAlias(ByteBuffer in) throws MalformedEntryException {
        try {
            int length = in.getInt();
            if (length < 0 || length > in.remaining() / 2) {
                throw new MalformedEntryException("truncated");
            }
            CharBuffer alias = in.slice(in.position(), length * 2).asCharBuffer();
            in.position(in.position() + length * 2);
            return alias.toString();
        } catch (BufferUnderflowException e) {
            throw new MalformedEntryException("truncated", e);
        }
    }

    private static byte[] readBytes(ByteBuffer in, int length) throws MalformedEntryException {
        if (length < 0 || length > in.remaining()) {
            throw new MalformedEntryException("truncated");
        }
        byte[] bytes = new byte[length];
        in.get(bytes);
        return bytes;
    }

    /** A file that is not a whole entry of this format: torn, truncated, or something else. */
    static final class MalformedEntryException extends Exception {
        private static final long serialVersionUID = 1L;

        MalformedEntryException(String message) {
            super(message);
        }

        MalformedEntryException(String message, Throwable cause) {
            super(message, cause);
        }
    }
}
