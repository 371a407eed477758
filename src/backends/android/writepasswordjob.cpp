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
#include "backends/android/keystorefailure_p.h"
#include "backends/android/keystoreresult_p.h"
#include "backends/android/protectedentry_p.h"
#include "backends/android/protectedkey_p.h"
#include "backends/android/protectedwrite_p.h"
#include "backends/android/serviceentries_p.h"
#include "backends/android/stagingalias_p.h"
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

    // A failure anywhere in the chain leaves invalid key parameters, which the generator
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

// Data under this key's settings key without this key's own key is either an entry whose key was
// lost, which this write repairs, or that of another key the settings fold alike, whose secret it
// would destroy. A failure to report, or NoError.
KeyStoreResult checkSettingsKeyFree(const java::security::KeyStore &keyStore, const QString &service,
                                    const QString &key, bool keyHoldsData)
{
    if (!keyHoldsData)
        return KeyStoreResult::success();
    QStringList keyPairKeys;
    if (!serviceKeyPairs(keyStore, service, &keyPairKeys))
        return KeyStoreResult::failure(AccessError, WritePasswordJobPrivate::tr("Could not list the keystore's entries"));
    if (settingsKeyTakenByAnotherKey(keyPairKeys, key))
        return KeyStoreResult::failure(
            OperationFailed,
            WritePasswordJobPrivate::tr("Key not supported: the settings keep another key of the service in "
                                        "its place, as they fold repeated, leading and trailing slashes"));
    return KeyStoreResult::success();
}

KeyStoreResult protectionUnavailable(const QString &message)
{
    return KeyStoreResult::failure(ProtectionUnavailable, message);
}

// The key store part of a protected write: the entry's protected key, made when missing, and the
// payload of data. An entry that has one keeps it, whatever protections this write asks for.
KeyStoreResult encryptForProtectedEntry(const QString &service, const QString &key, bool keyHoldsData,
                                        const QByteArray &data, Protections protections, int validitySeconds)
{
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return KeyStoreResult::failure(AccessError, WritePasswordJobPrivate::tr("Could not open keystore"));

    const QString alias = keyAlias(service, key);
    if (keyStore.containsAlias(alias)) {
        const java::security::KeyStore::Entry entry =
            keyStore.getEntry(alias, java::security::KeyStore::ProtectionParameter(nullptr));
        if (!entry.isValid())
            return protectedKeyFailure(lastKeyStoreFailure(), WritePasswordJobPrivate::tr(
                                               "Could not retrieve private key from keystore"));
        // Replacing the key pair would lose the entry if this write failed halfway.
        if (!isSecretKeyEntry(entry))
            return KeyStoreResult::failure(ProtectionUnavailable, WritePasswordJobPrivate::tr(
                "The entry is kept without protections: delete it first to store it protected"));
        const javax::crypto::SecretKey secretKey(java::security::KeyStore::SecretKeyEntry(entry).getSecretKey());
        return sealUnderProtectedKey(secretKey, alias, data, NoProtection);
    }

    const KeyStoreResult settingsKeyCheck = checkSettingsKeyFree(keyStore, service, key, keyHoldsData);
    if (settingsKeyCheck.error != NoError)
        return settingsKeyCheck;
    const ProtectedKeyGeneration generation = generateProtectedKey(alias, protections, validitySeconds);
    if (generation.outcome != ProtectedKeyGeneration::Generated)
        return protectedKeyGenerationFailure(generation);
    const Protections madeWith = generation.inStrongBox ? protections : protections & ~Protections(StrongBox);
    return sealUnderProtectedKey(generation.key, alias, data, madeWith);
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
        const KeyStoreResult settingsKeyCheck = checkSettingsKeyFree(keyStore, service, key, keyHoldsData);
        if (settingsKeyCheck.error != NoError)
            return settingsKeyCheck;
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
    // An entry whose settings are gone may still have a protected key, which has no certificate;
    // it stays protected.
    if (isSecretKeyEntry(java::security::KeyStore::Entry(entry))) {
        const javax::crypto::SecretKey secretKey(java::security::KeyStore::SecretKeyEntry(entry).getSecretKey());
        return sealUnderProtectedKey(secretKey, alias, data, NoProtection);
    }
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
    return KeyStoreResult::success(ciphertext, keyPairSecurity(keyStore, entry.getPrivateKey()));
}

} // namespace

KeyStoreResult protectedKeyFailure(KeyStoreFailure failure, const QString &otherwise)
{
    switch (failure) {
    case KeyStoreFailure::KeyInvalidated:
        return KeyStoreResult::failure(KeyInvalidated, WritePasswordJobPrivate::tr(
                "The entry's key was invalidated by the key store; the entry must be deleted"));
    case KeyStoreFailure::UserNotAuthenticated:
        return KeyStoreResult::failure(UserNotAuthenticated, WritePasswordJobPrivate::tr(
                "The entry's key needs the user to authenticate or the device to be unlocked"));
    case KeyStoreFailure::KeyStoreBusy:
        return KeyStoreResult::failure(KeyStoreBusy, WritePasswordJobPrivate::tr("The keystore is busy; try again later"));
    case KeyStoreFailure::TooManyKeys:
        return KeyStoreResult::failure(TooManyKeys,
                                       WritePasswordJobPrivate::tr("The keystore holds too many keys for a new entry"));
    case KeyStoreFailure::StrongBoxUnavailable:
    case KeyStoreFailure::Other:
        break;
    }
    return KeyStoreResult::failure(OperationFailed, otherwise);
}

KeyStoreResult sealUnderProtectedKey(const javax::crypto::SecretKey &secretKey, const QString &alias,
                                     const QByteArray &data, Protections madeWith)
{
    KeyStoreFailure failure = KeyStoreFailure::Other;
    const QByteArray payload = ProtectedEntry::seal(secretKey, alias, data, &failure);
    if (payload.isNull())
        return protectedKeyFailure(failure, WritePasswordJobPrivate::tr("Could not encrypt data"));
    KeyStoreResult sealed = KeyStoreResult::success(payload, protectedKeySecurity(secretKey, madeWith));
    sealed.protectedPayload = true;
    return sealed;
}

KeyStoreResult protectedKeyGenerationFailure(const ProtectedKeyGeneration &generation)
{
    switch (generation.outcome) {
    case ProtectedKeyGeneration::Generated:
        break;
    case ProtectedKeyGeneration::NeedsApi23:
        return protectionUnavailable(WritePasswordJobPrivate::tr("Protected entries need Android 6.0 (API 23) or later"));
    case ProtectedKeyGeneration::NeedsApi28:
        return protectionUnavailable(WritePasswordJobPrivate::tr(
            "An unlocked device and StrongBox need Android 9 (API 28) or later"));
    case ProtectedKeyGeneration::NeedsApi30:
        return protectionUnavailable(WritePasswordJobPrivate::tr(
            "Invalidation by biometric enrolment needs Android 11 (API 30) or later"));
    case ProtectedKeyGeneration::GeneratorUnavailable:
        return KeyStoreResult::failure(OperationFailed,
                                       WritePasswordJobPrivate::tr("Could not create private key generator"));
    case ProtectedKeyGeneration::Failed:
        return protectedKeyFailure(generation.failure, WritePasswordJobPrivate::tr("Could not generate new protected key"));
    }
    return KeyStoreResult::success();
}

KeyStoreResult refusedProtectionRequest(Protections protections, int validitySeconds)
{
    if ((protections & UserAuthentication) && validitySeconds < 1)
        return protectionUnavailable(WritePasswordJobPrivate::tr("User authentication needs a validity of at least one "
                                                                 "second: authentication on every use is not offered"));
    if ((protections & InvalidatedByBiometricEnrollment) && !(protections & UserAuthentication))
        return protectionUnavailable(WritePasswordJobPrivate::tr(
            "Invalidation by biometric enrolment needs user authentication"));
    return KeyStoreResult::success();
}

void AndroidKeyStoreBackend::writePassword(WritePasswordJobPrivate *d) const
{
    if (finishedForUnsafeService(d))
        return;
    d->achieved = EntrySecurity();
    // Refused before the key store is touched, so no key pair is made for an entry never stored.
    if (d->refuseOversizedData())
        return;

    const Protections protections = d->protections;
    const int validitySeconds = d->userAuthenticationValidity;
    const KeyStoreResult refused = refusedProtectionRequest(protections, validitySeconds);
    if (refused.error != NoError) {
        d->emitFinishedWithError(refused.error, refused.errorString);
        return;
    }

    // Reading the settings changes nothing; they are written only after encryption has succeeded.
    // Both happen here, on the job's thread.
    bool keyHoldsData = false;
    bool moveStaged = false;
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
        moveStaged = store.storedValues(d->key).stagedData.isValid();
    }

    // From the look at the key pair to the stored payload no other process may change the entry:
    // a pair made or removed in between would leave the payload under a pair that is gone.
    auto lock = std::make_shared<EntryLock>(settingsFile, keyAlias(d->service, d->key), EntryLock::Exclusive);
    d->runKeyStoreWork<KeyStoreResult>(
        [service = d->service, key = d->key, data = d->data, keyHoldsData,
         envelopeForSmallData = d->envelopeForSmallData, protections, validitySeconds] {
            // A write that asks for nothing finds a protected key itself, and keeps the entry so.
            if (protections != NoProtection)
                return encryptForProtectedEntry(service, key, keyHoldsData, data, protections, validitySeconds);
            return encryptForEntry(service, key, keyHoldsData, data, envelopeForSmallData);
        },
        [d, lock, moveStaged](const KeyStoreResult &encryption) {
            KeyStoreResult outcome = encryption;
            if (outcome.error == NoError) {
                const EntryLock::SaveTurn saveTurn(*lock);
                PlainTextStore store(d->service, d->settings);
                if (encryption.protectedPayload)
                    store.restore(d->key, {ProtectedEntry::typeValue(d->mode), encryption.bytes, QVariant(), QVariant()});
                else
                    store.write(d->key, encryption.bytes, d->mode);
                if (store.error() != NoError)
                    outcome = KeyStoreResult::failure(store.error(), store.errorString());
            }
            if (outcome.error != NoError) {
                lock->release();
                d->emitFinishedWithError(outcome.error, outcome.errorString);
                return;
            }
            d->achieved = outcome.security;
            if (!moveStaged) {
                lock->release();
                d->emitFinished();
                return;
            }
            // The save has dropped the secret that a move left aside; its key goes after it. A key
            // that stays holds nothing any more, and the entry's next move or delete removes it.
            d->runKeyStoreWork<bool>(
                [alias = stagingAlias(d->service, d->key)] {
                    const java::security::KeyStore keyStore = openAndroidKeyStore();
                    return keyStore.isValid() && removeStagingKey(keyStore, alias);
                },
                [d, lock](const bool &) {
                    lock->release();
                    d->emitFinished();
                });
        });
}

} // namespace Pantrelle
