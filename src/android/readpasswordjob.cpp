// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/androidkeystore_p.h"
#include "android/entrylock_p.h"
#include "android/envelope_p.h"
#include "android/jni/javaio_p.h"
#include "android/jni/javaxcrypto_p.h"
#include "android/keyalias_p.h"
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

// What one attempt at an entry found: the plaintext, or the failure to report.
struct ReadOutcome
{
    Error error = NoError;
    QString message;
    QByteArray plaintext;
    // A failure that a write or delete of another process, met halfway, would also cause: the
    // payload was read before that process replaced or removed the key pair.
    bool mayBeHalfwayChange = false;
};

ReadOutcome readStored(PlainTextStore &store, const QString &service, const QString &key)
{
    if (!store.contains(key))
        return {EntryNotFound, ReadPasswordJobPrivate::tr("Entry not found"), {}, false};
    const QByteArray payload = store.readData(key);

    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return {AccessError, ReadPasswordJobPrivate::tr("Could not open keystore"), {}, false};

    const QString alias = keyAlias(service, key);
    const java::security::KeyStore::PrivateKeyEntry entry = privateKeyEntry(keyStore, alias);
    if (!entry.isValid())
        return {AccessError, ReadPasswordJobPrivate::tr("Could not retrieve private key from keystore"), {}, true};

    const javax::crypto::Cipher cipher = javax::crypto::Cipher::getInstance(entryCipherTransformation());
    if (!cipher.isValid())
        return {OperationFailed, ReadPasswordJobPrivate::tr("Could not create decryption cipher"), {}, false};
    const java::security::PrivateKey privateKey = entry.getPrivateKey();
    // A key store's key whose pair was removed meanwhile refuses init.
    if (!cipher.init(javax::crypto::Cipher::DECRYPT_MODE, privateKey))
        return {OperationFailed, ReadPasswordJobPrivate::tr("Could not create decryption cipher"), {}, true};
    // The key's block size tells the single block from the envelope.
    const int blockSize = rsaBlockSize(privateKey);

    bool decrypted = false;
    const QByteArray plaintext = decrypt(cipher, blockSize, alias, payload, &decrypted);
    if (!decrypted)
        return {OperationFailed, ReadPasswordJobPrivate::tr("Could not decrypt data"), {}, true};
    return {NoError, QString(), plaintext, false};
}

} // namespace

void ReadPasswordJobPrivate::scheduledStart()
{
    PlainTextStore store(q->service(), q->settings());
    if (!store.checkReadable()) {
        q->emitFinishedWithError(store.error(), store.errorString());
        return;
    }

    // Reads take no lock as long as they succeed. A failure that another process's change could
    // explain is tried again while no process changes the entry, on settings read afresh.
    ReadOutcome outcome = readStored(store, q->service(), q->key());
    if (outcome.mayBeHalfwayChange) {
        const EntryLock lock(store.fileName(), keyAlias(q->service(), q->key()), EntryLock::Shared);
        store.refresh();
        outcome = readStored(store, q->service(), q->key());
    }
    if (outcome.error != NoError) {
        q->emitFinishedWithError(outcome.error, outcome.message);
        return;
    }

    mode = store.readMode(q->key());
    data = outcome.plaintext;
    q->emitFinished();
}

} // namespace Pantrelle
