// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/envelope_p.h"

namespace Pantrelle {
namespace Envelope {

namespace {

constexpr int aesKeySize = 32;

// AES-256-GCM over input, with the alias as additional data so that a payload copied to another
// entry does not decrypt there. Null when any step fails, the tag check included.
QByteArray applyGcm(int mode, const QByteArray &aesKey, const QByteArray &nonce, const QString &alias,
                    const QByteArray &input)
{
    const javax::crypto::Cipher cipher = javax::crypto::Cipher::getInstance(QStringLiteral("AES/GCM/NoPadding"));
    const javax::crypto::spec::SecretKeySpec key(aesKey, QStringLiteral("AES"));
    const javax::crypto::spec::GCMParameterSpec parameters(tagSize * 8, nonce);
    // Without parameters an encrypting cipher would pick a nonce of its own, which is never stored.
    if (!cipher.isValid() || !key.isValid() || !parameters.isValid() || !cipher.init(mode, key, parameters)
        || !cipher.updateAAD(alias.toUtf8()))
        return QByteArray();
    return cipher.doFinal(input);
}

} // namespace

QByteArray seal(const javax::crypto::Cipher &keyCipher, int blockSize, const QString &alias, const QByteArray &data)
{
    const java::security::SecureRandom random;
    const QByteArray aesKey = random.nextBytes(aesKeySize);
    if (aesKey.size() != aesKeySize)
        return QByteArray();
    const QByteArray wrappedKey = keyCipher.doFinal(aesKey);
    // The reader finds the nonce by the block size of the entry's key.
    if (wrappedKey.size() != blockSize)
        return QByteArray();
    const QByteArray nonce = random.nextBytes(nonceSize);
    if (nonce.size() != nonceSize)
        return QByteArray();
    const QByteArray ciphertext = applyGcm(javax::crypto::Cipher::ENCRYPT_MODE, aesKey, nonce, alias, data);
    if (ciphertext.isNull())
        return QByteArray();
    return wrappedKey + nonce + ciphertext;
}

QByteArray open(const javax::crypto::Cipher &keyCipher, int blockSize, const QString &alias, const QByteArray &payload)
{
    const QByteArray aesKey = keyCipher.doFinal(payload.left(blockSize));
    if (aesKey.size() != aesKeySize)
        return QByteArray();
    return applyGcm(javax::crypto::Cipher::DECRYPT_MODE, aesKey, payload.mid(blockSize, nonceSize), alias,
                    payload.mid(blockSize + nonceSize));
}

} // namespace Envelope
} // namespace Pantrelle
