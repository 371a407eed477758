// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/protectedentry_p.h"

#include <QLatin1String>

namespace Pantrelle {
namespace ProtectedEntry {

namespace {

const QLatin1String schemePrefix("KeyStoreAesGcm:");

QString transformation()
{
    return QStringLiteral("AES/GCM/NoPadding");
}

} // namespace

QString typeValue(DataMode mode)
{
    return schemePrefix + dataModeToString(mode);
}

bool isProtected(const QVariant &typeValue, DataMode *mode)
{
    const QString type = typeValue.toString();
    if (!type.startsWith(schemePrefix))
        return false;
    const QString modeName = type.mid(schemePrefix.size());
    // Only the two names this build writes; anything else reads as text, like a plain entry's.
    if (mode)
        *mode = modeName == dataModeToString(DataMode::Binary) ? DataMode::Binary : DataMode::Text;
    return true;
}

QByteArray seal(const javax::crypto::SecretKey &key, const QString &alias, const QByteArray &data,
                KeyStoreFailure *failure)
{
    *failure = KeyStoreFailure::Other;
    const javax::crypto::Cipher cipher = javax::crypto::Cipher::getInstance(transformation());
    if (!cipher.isValid())
        return QByteArray();
    // The key store refuses a nonce of the caller's while it requires randomised encryption: it
    // picks one itself, which is then stored.
    if (!cipher.init(javax::crypto::Cipher::ENCRYPT_MODE, key)) {
        *failure = lastKeyStoreFailure();
        return QByteArray();
    }
    const QByteArray nonce = cipher.getIV();
    if (nonce.size() != nonceSize || !cipher.updateAAD(alias.toUtf8()))
        return QByteArray();
    const QByteArray ciphertext = cipher.doFinal(data);
    if (ciphertext.isNull()) {
        *failure = lastKeyStoreFailure();
        return QByteArray();
    }
    return nonce + ciphertext;
}

QByteArray open(const javax::crypto::SecretKey &key, const QString &alias, const QByteArray &payload,
                KeyStoreFailure *failure)
{
    *failure = KeyStoreFailure::Other;
    if (payload.size() < nonceSize + tagSize)
        return QByteArray();
    const javax::crypto::Cipher cipher = javax::crypto::Cipher::getInstance(transformation());
    const javax::crypto::spec::GCMParameterSpec parameters(tagSize * 8, payload.left(nonceSize));
    if (!cipher.isValid() || !parameters.isValid())
        return QByteArray();
    if (!cipher.init(javax::crypto::Cipher::DECRYPT_MODE, key, parameters)) {
        *failure = lastKeyStoreFailure();
        return QByteArray();
    }
    if (!cipher.updateAAD(alias.toUtf8()))
        return QByteArray();
    const QByteArray plaintext = cipher.doFinal(payload.mid(nonceSize));
    if (plaintext.isNull())
        *failure = lastKeyStoreFailure();
    return plaintext;
}

} // namespace ProtectedEntry
} // namespace Pantrelle
