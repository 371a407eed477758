// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import java.io.ByteArrayInputStream;
import java.nio.BufferUnderflowException;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.StandardCharsets;
import java.security.GeneralSecurityException;
import java.security.Key;
import java.security.KeyFactory;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.security.PrivateKey;
import java.security.cert.CertificateFactory;
import java.security.cert.X509Certificate;
import java.security.spec.PKCS8EncodedKeySpec;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;
import javax.crypto.spec.SecretKeySpec;

/**
 * The file of one entry and its name.
 *
 * Layout, big-endian: magic "PHKS", version (u16), alias length in UTF-16 code units (i32) and
 * the code units, creation time in ms since the epoch (i64), then by version:
 * <ul>
 * <li>1, an RSA key with one certificate: PKCS#8 private key length (i32) and bytes, X.509
 * certificate DER length (i32) and bytes;</li>
 * <li>2, any other entry: key algorithm length (u16) and its UTF-8 bytes, empty for a trusted
 * certificate, PKCS#8 private key length (i32) and bytes (none for a trusted certificate), number
 * of certificates (i32), and each certificate's DER length (i32) and bytes;</li>
 * <li>3, a key with attributes (made with a KeyGenParameterSpec, or guarded by the lock screen)
 * or a secret key: key algorithm length (u16) and its UTF-8 bytes, kind (u8: 1 private key, 2
 * secret key), key length (i32) and bytes (PKCS#8 for a private key, the raw key for a secret
 * one), number of certificates (i32, 0 for a secret key) and each as in version 2, number of
 * attributes (i32) and each one's name and value as UTF-8 text, each length (u16) and bytes;</li>
 * </ul>
 * and nothing after. Entries that an earlier version can hold are always written in it, so that
 * files of every release stay alike for them. The alias is kept as UTF-16 code units because every Java
 * string survives them, unpaired surrogates included, which an encoding into UTF-8 would replace.
 */
final class EntryFile {
    private static final int MAGIC = 0x50484b53; // "PHKS"
    private static final short RSA_WITH_ONE_CERTIFICATE = 1;
    private static final short ANY_ENTRY = 2;
    private static final short KEY_WITH_ATTRIBUTES = 3;
    private static final byte PRIVATE_KEY = 1;
    private static final byte SECRET_KEY = 2;
    private static final int MAXIMUM_ATTRIBUTES = 256;
    private static final int MAXIMUM_CHAIN_LENGTH = 64;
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
        byte[][] certificates = encodedCertificates(entry.chain());
        int certificateBytes = 0;
        for (byte[] certificate : certificates) {
            certificateBytes += 4 + certificate.length;
        }
        byte[] alias = aliasBytes(entry.alias());
        if (entry.isSecretKeyEntry() || !entry.attributes().isLegacy()) {
            return encodeWithAttributes(entry, alias, certificates, certificateBytes);
        }
        byte[] key = entry.isPrivateKeyEntry() ? entry.privateKey().getEncoded() : new byte[0];
        String algorithm = entry.isPrivateKeyEntry() ? entry.privateKey().getAlgorithm() : "";
        boolean firstVersion = algorithm.equals("RSA") && certificates.length == 1;
        byte[] algorithmName = algorithm.getBytes(StandardCharsets.UTF_8);

        int length = 4 + 2 + 4 + alias.length + 8 + 4 + key.length + certificateBytes
                + (firstVersion ? 0 : 2 + algorithmName.length + 4);
        ByteBuffer out = ByteBuffer.allocate(length);
        out.putInt(MAGIC).putShort(firstVersion ? RSA_WITH_ONE_CERTIFICATE : ANY_ENTRY);
        out.putInt(entry.alias().length()).put(alias);
        out.putLong(entry.creationMillis());
        if (!firstVersion) {
            out.putShort((short) algorithmName.length).put(algorithmName);
        }
        out.putInt(key.length).put(key);
        if (!firstVersion) {
            out.putInt(certificates.length);
        }
        for (byte[] certificate : certificates) {
            out.putInt(certificate.length).put(certificate);
        }
        return out.array();
    }

    private static byte[] encodeWithAttributes(StoredEntry entry, byte[] alias, byte[][] certificates,
            int certificateBytes) {
        Key key = entry.isSecretKeyEntry() ? entry.secretKey() : entry.privateKey();
        byte[] keyBytes = key.getEncoded();
        byte[] algorithmName = key.getAlgorithm().getBytes(StandardCharsets.UTF_8);
        List<byte[]> texts = new ArrayList<>();
        int textBytes = 0;
        for (Map.Entry<String, String> attribute : entry.attributes().toText().entrySet()) {
            for (String text : new String[] {attribute.getKey(), attribute.getValue()}) {
                byte[] bytes = text.getBytes(StandardCharsets.UTF_8);
                texts.add(bytes);
                textBytes += 2 + bytes.length;
            }
        }
        int length = 4 + 2 + 4 + alias.length + 8 + 2 + algorithmName.length + 1 + 4 + keyBytes.length + 4
                + certificateBytes + 4 + textBytes;
        ByteBuffer out = ByteBuffer.allocate(length);
        out.putInt(MAGIC).putShort(KEY_WITH_ATTRIBUTES);
        out.putInt(entry.alias().length()).put(alias);
        out.putLong(entry.creationMillis());
        out.putShort((short) algorithmName.length).put(algorithmName);
        out.put(entry.isSecretKeyEntry() ? SECRET_KEY : PRIVATE_KEY);
        out.putInt(keyBytes.length).put(keyBytes);
        out.putInt(certificates.length);
        for (byte[] certificate : certificates) {
            out.putInt(certificate.length).put(certificate);
        }
        out.putInt(texts.size() / 2);
        for (byte[] text : texts) {
            out.putShort((short) text.length).put(text);
        }
        return out.array();
    }

    private static byte[][] encodedCertificates(X509Certificate[] chain) {
        byte[][] certificates = new byte[chain.length][];
        for (int i = 0; i < chain.length; ++i) {
            try {
                certificates[i] = chain[i].getEncoded();
            } catch (GeneralSecurityException e) {
                throw new IllegalStateException("a certificate parsed here could not be encoded", e);
            }
        }
        return certificates;
    }

    /** The alias a file says it holds, reading no more than its header. */
    static String decodeAlias(byte[] file) throws MalformedEntryException {
        ByteBuffer in = ByteBuffer.wrap(file);
        readVersion(in);
        return readAlias(in);
    }

    static StoredEntry decode(byte[] file) throws MalformedEntryException {
        ByteBuffer in = ByteBuffer.wrap(file);
        short version = readVersion(in);
        String alias = readAlias(in);
        try {
            long creationMillis = in.getLong();
            if (version == KEY_WITH_ATTRIBUTES) {
                return decodeWithAttributes(in, alias, creationMillis);
            }
            String algorithm = "RSA";
            if (version == ANY_ENTRY) {
                algorithm = readText(in);
            }
            byte[] key = readBytes(in, in.getInt());
            int certificateCount = version == ANY_ENTRY ? in.getInt() : 1;
            X509Certificate[] chain = readCertificates(in, certificateCount, 1);
            requireEnd(in);
            PrivateKey privateKey = algorithm.isEmpty() ? null
                    : KeyFactory.getInstance(algorithm).generatePrivate(new PKCS8EncodedKeySpec(key));
            return new StoredEntry(alias, creationMillis, privateKey, chain);
        } catch (BufferUnderflowException e) {
            throw new MalformedEntryException("truncated", e);
        } catch (GeneralSecurityException | ClassCastException | IllegalArgumentException e) {
            throw new MalformedEntryException("key or certificate cannot be decoded", e);
        }
    }

    private static StoredEntry decodeWithAttributes(ByteBuffer in, String alias, long creationMillis)
            throws MalformedEntryException, GeneralSecurityException {
        String algorithm = readText(in);
        byte kind = in.get();
        if (kind != PRIVATE_KEY && kind != SECRET_KEY) {
            throw new MalformedEntryException("unknown key kind " + kind);
        }
        byte[] key = readBytes(in, in.getInt());
        X509Certificate[] chain = readCertificates(in, in.getInt(), kind == PRIVATE_KEY ? 1 : 0);
        int attributeCount = in.getInt();
        if (attributeCount < 0 || attributeCount > MAXIMUM_ATTRIBUTES) {
            throw new MalformedEntryException("bad attribute count " + attributeCount);
        }
        Map<String, String> attributes = new HashMap<>();
        for (int i = 0; i < attributeCount; ++i) {
            attributes.put(readText(in), readText(in));
        }
        requireEnd(in);
        KeyAttributes parsed = KeyAttributes.fromText(attributes);
        if (kind == SECRET_KEY) {
            if (chain.length != 0 || key.length == 0) {
                throw new MalformedEntryException("a secret key with certificates or without bytes");
            }
            return new StoredEntry(alias, creationMillis, null, chain,
                    new SecretKeySpec(key, algorithm), parsed);
        }
        PrivateKey privateKey = KeyFactory.getInstance(algorithm).generatePrivate(new PKCS8EncodedKeySpec(key));
        return new StoredEntry(alias, creationMillis, privateKey, chain, null, parsed);
    }

    private static X509Certificate[] readCertificates(ByteBuffer in, int count, int minimum)
            throws MalformedEntryException, GeneralSecurityException {
        if (count < minimum || count > MAXIMUM_CHAIN_LENGTH) {
            throw new MalformedEntryException("bad certificate count " + count);
        }
        X509Certificate[] chain = new X509Certificate[count];
        CertificateFactory factory = CertificateFactory.getInstance("X.509");
        for (int i = 0; i < count; ++i) {
            chain[i] = (X509Certificate) factory.generateCertificate(new ByteArrayInputStream(readBytes(in, in.getInt())));
        }
        return chain;
    }

    private static String readText(ByteBuffer in) throws MalformedEntryException {
        return new String(readBytes(in, Short.toUnsignedInt(in.getShort())), StandardCharsets.UTF_8);
    }

    private static void requireEnd(ByteBuffer in) throws MalformedEntryException {
        if (in.hasRemaining()) {
            throw new MalformedEntryException("trailing bytes after the entry");
        }
    }

    private static byte[] aliasBytes(String alias) {
        ByteBuffer bytes = ByteBuffer.allocate(alias.length() * 2);
        bytes.asCharBuffer().put(alias);
        return bytes.array();
    }

    private static short readVersion(ByteBuffer in) throws MalformedEntryException {
        try {
            if (in.getInt() != MAGIC) {
                throw new MalformedEntryException("not an entry file");
            }
            short version = in.getShort();
            if (version != RSA_WITH_ONE_CERTIFICATE && version != ANY_ENTRY && version != KEY_WITH_ATTRIBUTES) {
                throw new MalformedEntryException("unknown version " + version);
            }
            return version;
        } catch (BufferUnderflowException e) {
            throw new MalformedEntryException("truncated", e);
        }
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
