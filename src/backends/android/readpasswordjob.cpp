// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystorebackend_p.h"
#include "backends/android/androidkeystore_p.h"
#include "backends/android/entrylock_p.h"
#include "backends/android/envelope_p.h"
#include "backends/android/jni/javaio_p.h"
#include "backends/android/jni/javaxcrypto_p.h"
#include "backends/android/keyalias_p.h"
#include "backends/android/keypairread_p.h"
#include "backends/android/keystoreresult_p.h"
#include "backends/android/protectedentry_p.h"
#include "backends/android/protectedkey_p.h"
#include "backends/android/protectedread_p.h"
#include "backends/android/stagingalias_p.h"
#include "jobs/readpasswordjob_p.h"
#include "settings/plaintextstore_p.h"

#include <memory>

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

KeyStoreResult halfwayChangeFailure(Error error, const QString &errorString)
{
    KeyStoreResult failure = KeyStoreResult::failure(error, errorString);
    failure.mayBeHalfwayChange = true;
    return failure;
}

// An entry without protections whose move has set its key pair aside has its secret under the
// staging key, with the staging alias bound in, until the move ends; the entry's own payload wins
// whenever it decrypts, as an earlier release's write may have replaced the entry meanwhile.
KeyStoreResult decryptForEntryOrStaged(const QString &alias, const QByteArray &payload, const QString &staging,
                                       const QByteArray &stagedPayload)
{
    if (stagedPayload.isNull())
        return decryptForEntry(alias, payload);
    // The move may have made the entry's protected key already, which a key pair's calls do not fit.
    if (!holdsKeyPair(alias))
        return decryptForProtectedEntry(staging, stagedPayload);
    const KeyStoreResult own = decryptForEntry(alias, payload);
    return own.error == NoError ? own : decryptForProtectedEntry(staging, stagedPayload);
}

} // namespace

KeyStoreResult decryptForEntry(const QString &alias, const QByteArray &payload)
{
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return KeyStoreResult::failure(AccessError, ReadPasswordJobPrivate::tr("Could not open keystore"));

    // A write or delete of another process may have replaced or removed the pair since the payload
    // was read; those failures are marked for a second look.
    const java::security::KeyStore::PrivateKeyEntry entry = privateKeyEntry(keyStore, alias);
    if (!entry.isValid())
        return halfwayChangeFailure(AccessError,
                                    ReadPasswordJobPrivate::tr("Could not retrieve private key from keystore"));

    const javax::crypto::Cipher cipher = javax::crypto::Cipher::getInstance(entryCipherTransformation());
    if (!cipher.isValid())
        return KeyStoreResult::failure(OperationFailed,
                                       ReadPasswordJobPrivate::tr("Could not create decryption cipher"));
    const java::security::PrivateKey privateKey = entry.getPrivateKey();
    // A key store's key refuses init once its pair is removed.
    if (!cipher.init(javax::crypto::Cipher::DECRYPT_MODE, privateKey))
        return halfwayChangeFailure(OperationFailed, ReadPasswordJobPrivate::tr("Could not create decryption cipher"));
    // The key's block size tells the single block from the envelope.
    const int blockSize = rsaBlockSize(privateKey);

    bool decrypted = false;
    const QByteArray plaintext = decrypt(cipher, blockSize, alias, payload, &decrypted);
    if (!decrypted)
        return halfwayChangeFailure(OperationFailed, ReadPasswordJobPrivate::tr("Could not decrypt data"));
    return KeyStoreResult::success(plaintext, keyPairSecurity(keyStore, privateKey));
}

void AndroidKeyStoreBackend::readPassword(ReadPasswordJobPrivate *d) const
{
    if (finishedForUnsafeService(d))
        return;
    d->achieved = EntrySecurity();
    // One attempt at the entry. The first takes no lock; a failure that another process's change
    // could explain is tried again under a shared lock, on settings read afresh. The attempt owns
    // itself through the continuation that may run it a second time.
    using Attempt = std::function<void(const std::shared_ptr<EntryLock> &)>;
    auto attempt = std::make_shared<Attempt>();
    *attempt = [d, self = std::weak_ptr<Attempt>(attempt)](const std::shared_ptr<EntryLock> &lock) {
        const auto finishWithError = [d, lock](Error error, const QString &errorString) {
            if (lock)
                lock->release();
            d->emitFinishedWithError(error, errorString);
        };
        // Payload and mode come from one reading of the settings, so both are of one version of
        // the entry: read apart, a rewrite by another process in between would pair this data with
        // the next version's mode. Both are read here on the job's thread, as in the background
        // the application may replace or destroy its settings object before decryption ends.
        PlainTextStore::StoredValues stored;
        QString settingsFile;
        bool protectedEntry = false;
        {
            PlainTextStore store(d->service, d->settings);
            // An application's settings object holds what it last read, maybe long ago; the
            // service's own settings were checked against the file as the store opened them.
            const bool refreshed = lock || !store.ownsSettings();
            if (refreshed)
                store.refresh();
            // Settings just opened that hold the entry were read from the file; otherwise the file
            // is opened once more to tell an unreadable one from a missing entry.
            const bool found = store.contains(d->key);
            if ((refreshed || !found) && !store.checkReadable()) {
                finishWithError(store.error(), store.errorString());
                return;
            }
            if (!found) {
                finishWithError(EntryNotFound, ReadPasswordJobPrivate::tr("Entry not found"));
                return;
            }
            stored = store.storedValues(d->key);
            protectedEntry = ProtectedEntry::isProtected(stored.type);
            settingsFile = store.fileName();
        }

        const QString alias = keyAlias(d->service, d->key);
        d->runKeyStoreWork<KeyStoreResult>(
            [alias, payload = stored.data.toByteArray(), protectedEntry, staging = stagingAlias(d->service, d->key),
             stagedPayload = stored.stagedData.toByteArray()] {
                return protectedEntry ? decryptForProtectedEntry(alias, payload)
                                      : decryptForEntryOrStaged(alias, payload, staging, stagedPayload);
            },
            [d, lock, settingsFile, alias, storedMode = stored.type, again = self.lock(),
             finishWithError](const KeyStoreResult &decryption) {
                if (decryption.mayBeHalfwayChange && !lock) {
                    (*again)(std::make_shared<EntryLock>(settingsFile, alias, EntryLock::Shared));
                    return;
                }
                if (decryption.error != NoError) {
                    finishWithError(decryption.error, decryption.errorString);
                    return;
                }
                if (lock)
                    lock->release();
                // Converted only now: a stored mode that makes no sense is reported for a read that
                // succeeds, not for one that fails anyway.
                if (!ProtectedEntry::isProtected(storedMode, &d->mode))
                    d->mode = stringToDataMode(storedMode.toString());
                d->data = decryption.bytes;
                d->achieved = decryption.security;
                d->emitFinished();
            });
    };
    (*attempt)(nullptr);
}

} // namespace Pantrelle
