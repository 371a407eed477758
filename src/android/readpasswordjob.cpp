#include "android/androidkeystore_p.h"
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

} // namespace

void ReadPasswordJobPrivate::scheduledStart()
{
    PlainTextStore store(q->service(), q->settings());
    if (!store.contains(q->key())) {
        q->emitFinishedWithError(EntryNotFound, tr("Entry not found"));
        return;
    }
    const QByteArray payload = store.readData(q->key());

    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid()) {
        q->emitFinishedWithError(AccessError, tr("Could not open keystore"));
        return;
    }

    const java::security::KeyStore::PrivateKeyEntry entry = privateKeyEntry(keyStore, keyAlias(q->service(), q->key()));
    if (!entry.isValid()) {
        q->emitFinishedWithError(AccessError, tr("Could not retrieve private key from keystore"));
        return;
    }

    const javax::crypto::Cipher cipher = javax::crypto::Cipher::getInstance(entryCipherTransformation());
    if (!cipher.isValid() || !cipher.init(javax::crypto::Cipher::DECRYPT_MODE, entry.getPrivateKey())) {
        q->emitFinishedWithError(OperationFailed, tr("Could not create decryption cipher"));
        return;
    }

    bool decrypted = false;
    const QByteArray plaintext = decryptThroughStream(cipher, payload, &decrypted);
    if (!decrypted) {
        q->emitFinishedWithError(OperationFailed, tr("Could not decrypt data"));
        return;
    }

    mode = store.readMode(q->key());
    data = plaintext;
    q->emitFinished();
}

} // namespace Pantrelle
