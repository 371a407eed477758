// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SESSIONCIPHER_P_H
#define PANTRELLE_SESSIONCIPHER_P_H

#include <QByteArray>
#include <QString>

namespace Pantrelle {

// The transport encryption of one Secret Service session: either "plain", where secrets cross
// the bus as they are, or "dh-ietf1024-sha256-aes128-cbc-pkcs7": a Diffie-Hellman agreement in
// the 1024-bit Second Oakley Group, HKDF-SHA256 (no salt, empty info) down to an AES-128 key,
// and AES-128-CBC with PKCS#7 padding under a fresh random IV per secret.
// Not thread-safe; the key material is wiped when the cipher is destroyed.
class SessionCipher
{
public:
    static QString plainAlgorithm();
    static QString dhAesAlgorithm();

    // A cipher for the given algorithm. For the DH algorithm this makes the private exponent;
    // publicKey() is then what OpenSession's input carries.
    explicit SessionCipher(const QString &algorithm);
    ~SessionCipher();
    SessionCipher(const SessionCipher &) = delete;
    SessionCipher &operator=(const SessionCipher &) = delete;

    QString algorithm() const;
    // False when the random exponent or the public key could not be made.
    bool isUsable() const;
    // Big-endian unsigned bytes of our public value; empty for "plain".
    QByteArray publicKey() const;

    // Derives the AES key from the service's public value (OpenSession's output). False for a
    // value outside 2..p-2, which no honest service sends. Always true for "plain".
    bool agree(const QByteArray &servicePublicKey);

    // Encrypts one secret; `parameters` receives the IV (empty for "plain").
    bool encrypt(const QByteArray &plaintext, QByteArray *parameters, QByteArray *ciphertext) const;
    bool decrypt(const QByteArray &parameters, const QByteArray &ciphertext, QByteArray *plaintext) const;

private:
    QString m_algorithm;
    QByteArray m_privateExponent;
    QByteArray m_publicKey;
    QByteArray m_aesKey;
    bool m_usable = false;
};

// Overwrites the bytes in place when this is their only owner, then empties the array. A buffer
// shared with other arrays is only released: the last of them wipes it.
void wipe(QByteArray &bytes);

} // namespace Pantrelle

#endif
