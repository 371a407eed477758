// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/androidkeystore_p.h"
#include "android/envelope_p.h"
#include "android/jni/javaio_p.h"
#include "android/jni/javaxcrypto_p.h"
#include "android/keyalias_p.h"
#include "android/keystoreresult_p.h"
#include "job_p.h"
#include "settings/plaintextstore_p.h"

namespace Pantrelle {

namespace {

// The plaintext of one cipher block; *ok is false when the cipher stream fails, as it does for a
// payload that the key cannot decrypt.
QByteArray decryptThroughStream(const javax::crypto::Cipher &cipher, const QByteArray &payload, bool *ok)
{
    const javax::crypto::CipherInputStream stream(java::io::ByteArrayInputStream(payload), cipher);
    // Not null, so that an empty secret reads back as empty data rather than none.
    QByteArray plaintext("");
    for (;;) {
        const int byte = stream.read(ok);
        if (byte == -1)
            return plaintext;
        plaintext.append(char(byte));
    }
}

// The plaintext of either stored form, told apart by its length; *ok is false when the payload
// has neither form or does not decrypt.
QByteArray decrypt(const javax::crypto::Cipher &cipher, int blockSize, const QString &alias, const QByteArray &payload,
                   bool *ok)
{
    *ok = false;
    if (blockSize == 0)
        return QByteArray();
    if (payload.size() == blockSize)
        return decryptThroughStream(cipher, payload, ok);
    if (!Envelope::hasEnvelopeSize(payload.size(), blockSize))
        return QByteArray();
    const QByteArray plaintext = Envelope::open(cipher, blockSize, alias, payload);
    *ok = !plaintext.isNull();
    return plaintext;
}

// The key store part of a read: the plaintext of payload, decrypted with the entry's private key.
KeyStoreResult decryptForEntry(const QString &alias, const QByteArray &payload)
{
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return KeyStoreResult::failure(AccessError, ReadPasswordJobPrivate::tr("Could not open keystore"));

    const java::security::KeyStore::PrivateKeyEntry entry = privateKeyEntry(keyStore, alias);
    if (!entry.isValid())
        return KeyStoreResult::failure(AccessError,
                                       ReadPasswordJobPrivate::tr("Could not retrieve private key from keystore"));

    const javax::crypto::Cipher cipher = javax::crypto::Cipher::getInstance(entryCipherTransformation());
    if (!cipher.isValid())
        return KeyStoreResult::failure(OperationFailed,
                                       ReadPasswordJobPrivate::tr("Could not create decryption cipher"));
    const java::security::PrivateKey privateKey = entry.getPrivateKey();
    if (!cipher.init(javax::crypto::Cipher::DECRYPT_MODE, privateKey))
        return KeyStoreResult::failure(OperationFailed,
                                       ReadPasswordJobPrivate::tr("Could not create decryption cipher"));
    // The key's block size tells the single block from the envelope.
    const int blockSize = rsaBlockSize(privateKey);

    bool decrypted = false;
    const QByteArray plaintext = decrypt(cipher, blockSize, alias, payload, &decrypted);
    if (!decrypted)
        return KeyStoreResult::failure(OperationFailed, ReadPasswordJobPrivate::tr("Could not decrypt data"));
    return KeyStoreResult::success(plaintext);
}

} // namespace

void ReadPasswordJobPrivate::scheduledStart()
{
    QByteArray payload;
    {
        PlainTextStore store(q->service(), q->settings());
        if (!store.checkReadable()) {
            q->emitFinishedWithError(store.error(), store.errorString());
            return;
        }
        if (!store.contains(q->key())) {
            q->emitFinishedWithError(EntryNotFound, tr("Entry not found"));
            return;
        }
        payload = store.readData(q->key());
    }

    // The mode is fetched only after decryption, from settings opened anew: in the background the
    // application may have replaced or destroyed its settings object meanwhile.
    runKeyStoreWork<KeyStoreResult>(
        [alias = keyAlias(q->service(), q->key()), payload] { return decryptForEntry(alias, payload); },
        [this](const KeyStoreResult &decryption) {
            if (decryption.error != NoError) {
                q->emitFinishedWithError(decryption.error, decryption.errorString);
                return;
            }
            PlainTextStore store(q->service(), q->settings());
            mode = store.readMode(q->key());
            data = decryption.bytes;
            q->emitFinished();
        });
}

} // namespace Pantrelle
