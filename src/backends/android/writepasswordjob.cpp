// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystorebackend_p.h"
#include "backends/android/androidkeystore_p.h"
#include "backends/android/entrylock_p.h"
#include "backends/android/envelope_p.h"
#include "backends/android/jni/androidsecurity_p.h"
#include "backends/android/jni/javaio_p.h"
#include "backends/android/jni/javaxcrypto_p.h"
#include "backends/android/keyalias_p.h"
#include "backends/android/keystoreresult_p.h"
#include "backends/android/serviceentries_p.h"
#include "jobs/writepasswordjob_p.h"
#include "settings/plaintextstore_p.h"

#include <memory>

namespace Pantrelle {

namespace {

enum class KeyPairGeneration {
    Generated,
    GeneratorUnavailable,
    Failed
};

// Any context serves the key-pair builder: the activity while there is one, and otherwise the
// application's context, which a process without an activity (a service, or work done before
// the activity exists) still has.
android::content::Context builderContext()
{
    const android::content::Context activity(jni::currentActivity());
    if (activity.isValid())
        return activity;
    return android::content::Context(jni::processContext()).getApplicationContext();
}

// Creates the entry's key pair in the key store, which keeps it under alias.
KeyPairGeneration generateKeyPair(const QString &alias)
{
    const java::util::Calendar start = java::util::Calendar::getInstance();
    const java::util::Calendar end = java::util::Calendar::getInstance();
    end.add(java::util::Calendar::YEAR, 99);

    // A failure anywhere in the chain leaves an invalid specification, which the generator
    // then refuses; the generator's answer is what gets tested.
    const android::security::KeyPairGeneratorSpec spec =
        android::security::KeyPairGeneratorSpec::Builder(builderContext())
            .setAlias(alias)
            .setSubject(javax::security::auth::x500::X500Principal(QStringLiteral("CN=Pantrelle, O=Rozivoz Izodivoro")))
            .setSerialNumber(java::math::BigInteger::ONE)
            .setStartDate(start.getTime())
            .setEndDate(end.getTime())
            .build();

    const java::security::KeyPairGenerator generator =
        java::security::KeyPairGenerator::getInstance(QStringLiteral("RSA"), androidKeyStoreName());
    if (!generator.isValid())
        return KeyPairGeneration::GeneratorUnavailable;
    generator.initialize(spec);
    // The pair is used only through the key store from here on.
    return generator.generateKeyPair().isValid() ? KeyPairGeneration::Generated : KeyPairGeneration::Failed;
}

// The whole of data through a cipher stream; null when the stream reports a failure.
QByteArray encryptThroughStream(const javax::crypto::Cipher &cipher, const QByteArray &data)
{
    const java::io::ByteArrayOutputStream ciphertext;
    const javax::crypto::CipherOutputStream stream(ciphertext, cipher);
    // Closing completes the encryption, so it only follows a write that succeeded.
    if (!stream.write(data) || !stream.close())
        return QByteArray();
    return ciphertext.toByteArray();
}

// The payload to store for data: one RSA block when the data fits in one and no envelope is asked
// for, an envelope otherwise. Null when encryption fails.
QByteArray encrypt(const javax::crypto::Cipher &cipher, int blockSize, const QString &alias, const QByteArray &data,
                   bool envelopeForSmallData)
{
    // Without the key's block size neither form can be told apart again when reading.
    if (blockSize == 0)
        return QByteArray();
    if (!envelopeForSmallData && Envelope::fitsInOneBlock(data.size(), blockSize))
        return encryptThroughStream(cipher, data);
    return Envelope::seal(cipher, blockSize, alias, data);
}

// The key store part of a write: the key pair, created when missing, and the ciphertext of data.
// keyHoldsData tells whether the settings already hold data under the key.
KeyStoreResult encryptForEntry(const QString &service, const QString &key, bool keyHoldsData, const QByteArray &data,
                               bool envelopeForSmallData)
{
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return KeyStoreResult::failure(AccessError, WritePasswordJobPrivate::tr("Could not open keystore"));

    const QString alias = keyAlias(service, key);
    if (!keyStore.containsAlias(alias)) {
        // Data under this key's settings key without this key's pair is either an entry whose pair
        // was lost, which this write repairs, or that of another key the settings fold alike, whose
        // secret it would destroy.
        if (keyHoldsData) {
            QStringList keyPairKeys;
            if (!serviceKeyPairs(keyStore, service, &keyPairKeys))
                return KeyStoreResult::failure(AccessError,
                                               WritePasswordJobPrivate::tr("Could not list the keystore's entries"));
            if (settingsKeyTakenByAnotherKey(keyPairKeys, key))
                return KeyStoreResult::failure(
                    OperationFailed,
                    WritePasswordJobPrivate::tr("Key not supported: the settings keep another key of the service in "
                                                "its place, as they fold repeated, leading and trailing slashes"));
        }
        switch (generateKeyPair(alias)) {
        case KeyPairGeneration::Generated:
            break;
        case KeyPairGeneration::GeneratorUnavailable:
            return KeyStoreResult::failure(OperationFailed,
                                           WritePasswordJobPrivate::tr("Could not create private key generator"));
        case KeyPairGeneration::Failed:
            return KeyStoreResult::failure(OperationFailed,
                                           WritePasswordJobPrivate::tr("Could not generate new private key"));
        }
    }

    const java::security::KeyStore::PrivateKeyEntry entry = privateKeyEntry(keyStore, alias);
    if (!entry.isValid())
        return KeyStoreResult::failure(AccessError,
                                       WritePasswordJobPrivate::tr("Could not retrieve private key from keystore"));
    const java::security::PublicKey publicKey = entry.getCertificate().getPublicKey();

    const javax::crypto::Cipher cipher = javax::crypto::Cipher::getInstance(entryCipherTransformation());
    if (!cipher.isValid() || !cipher.init(javax::crypto::Cipher::ENCRYPT_MODE, publicKey))
        return KeyStoreResult::failure(OperationFailed,
                                       WritePasswordJobPrivate::tr("Could not create encryption cipher"));

    // A cipher stream that drops its input on close() without an exception, as the JDK's does,
    // leaves no ciphertext; storing that empty payload would lose the secret.
    const QByteArray ciphertext = encrypt(cipher, rsaBlockSize(publicKey), alias, data, envelopeForSmallData);
    if (ciphertext.isEmpty())
        return KeyStoreResult::failure(OperationFailed, WritePasswordJobPrivate::tr("Could not encrypt data"));
    return KeyStoreResult::success(ciphertext);
}

} // namespace

void AndroidKeyStoreBackend::writePassword(WritePasswordJobPrivate *d) const
{
    // Refused before the key store is touched, so no key pair is made for an entry never stored.
    if (d->refuseOversizedData())
        return;

    // Reading the settings changes nothing; they are written only after encryption has succeeded.
    // Both happen here, on the job's thread.
    bool keyHoldsData = false;
    QString settingsFile;
    {
        PlainTextStore store(d->service, d->settings);
        settingsFile = store.fileName();
        if (!store.keepsKey(d->key)) {
            d->emitFinishedWithError(OperationFailed,
                                     WritePasswordJobPrivate::tr("Key not supported: the settings read a first part "
                                                                 "spelt \"general\" in any other case back as "
                                                                 "\"General\""));
            return;
        }
        keyHoldsData = store.contains(d->key);
    }

    // From the look at the key pair to the stored payload no other process may change the entry:
    // a pair made or removed in between would leave the payload under a pair that is gone.
    auto lock = std::make_shared<EntryLock>(settingsFile, keyAlias(d->service, d->key), EntryLock::Exclusive);
    d->runKeyStoreWork<KeyStoreResult>(
        [service = d->service, key = d->key, data = d->data, keyHoldsData,
         envelopeForSmallData = d->envelopeForSmallData] {
            return encryptForEntry(service, key, keyHoldsData, data, envelopeForSmallData);
        },
        [d, lock](const KeyStoreResult &encryption) {
            KeyStoreResult outcome = encryption;
            if (outcome.error == NoError) {
                const EntryLock::SaveTurn saveTurn(*lock);
                PlainTextStore store(d->service, d->settings);
                store.write(d->key, encryption.bytes, d->mode);
                if (store.error() != NoError)
                    outcome = KeyStoreResult::failure(store.error(), store.errorString());
            }
            lock->release();
            if (outcome.error != NoError) {
                d->emitFinishedWithError(outcome.error, outcome.errorString);
                return;
            }
            d->emitFinished();
        });
}

} // namespace Pantrelle
