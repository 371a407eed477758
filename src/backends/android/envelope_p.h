// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ENVELOPE_P_H
#define PANTRELLE_ENVELOPE_P_H

#include "backends/android/jni/javaxcrypto_p.h"

#include <QByteArray>
#include <QString>

namespace Pantrelle {

// The stored form of data too long for one RSA block: the entry's RSA key wraps a fresh AES-256
// key, and AES-256-GCM, bound to the key alias, encrypts the data. The payload is the wrapped key
// (one RSA block), then the 12-byte nonce, then the ciphertext with its 16-byte tag.
namespace Envelope {

// What PKCS #1 v1.5 encryption adds to the data of one block.
constexpr int rsaPaddingSize = 11;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

// Data of this size goes into one RSA block, the form that every entry had before envelopes.
inline bool fitsInOneBlock(int dataSize, int blockSize)
{
    return dataSize <= blockSize - rsaPaddingSize;
}

// Long enough for the wrapped key, the nonce and the tag; an envelope of empty data has no more.
inline bool hasEnvelopeSize(int payloadSize, int blockSize)
{
    return payloadSize >= blockSize + nonceSize + tagSize;
}

// keyCipher is the entry's RSA cipher, initialised for encryption with its public key and
// yielding blockSize bytes. Null on any failure.
QByteArray seal(const javax::crypto::Cipher &keyCipher, int blockSize, const QString &alias, const QByteArray &data);

// keyCipher is the entry's RSA cipher, initialised for decryption with its private key. Null on
// any failure, a payload of another entry or a damaged one included.
QByteArray open(const javax::crypto::Cipher &keyCipher, int blockSize, const QString &alias, const QByteArray &payload);

} // namespace Envelope
} // namespace Pantrelle

#endif
