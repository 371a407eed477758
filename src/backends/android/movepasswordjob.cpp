// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// A move of an entry from its RSA key pair to a protected key under the same alias. The key store
// keeps one key per alias and renames none, so the secret waits under a staging key while the
// alias changes hands, and every step leaves a state that reads, lists and deletes as one entry:
//
//   1. the staging key is made, with the target protections, and the secret sealed under it;
//   2. the settings gain the staged values beside the entry's own, which stay as they were;
//   3. the staged secret is read back, and only then the key pair removed;
//   4. the protected key is made under the entry's alias and the secret sealed under it;
//   5. the settings take the protected payload in place of the old one, the staged values staying;
//   6. the new entry is read back, and only then the staging key removed;
//   7. the settings drop the staged values.
//
// A read takes the entry's own payload while it decrypts, and the staged one otherwise. The next
// move of a half-moved entry goes on from what it finds: a key pair that still reads starts it
// afresh, a staged secret without one goes on from step 3, a protected payload with staged values
// from step 6.

#include "backends/android/androidkeystorebackend_p.h"
#include "backends/android/androidkeystore_p.h"
#include "backends/android/entrylock_p.h"
#include "backends/android/keyalias_p.h"
#include "backends/android/keypairread_p.h"
#include "backends/android/keystoreresult_p.h"
#include "backends/android/protectedentry_p.h"
#include "backends/android/protectedkey_p.h"
#include "backends/android/protectedread_p.h"
#include "backends/android/protectedwrite_p.h"
#include "backends/android/serviceentries_p.h"
#include "backends/android/stagingalias_p.h"
#include "jobs/movepasswordjob_p.h"
#include "settings/plaintextstore_p.h"

#include <memory>
#include <optional>

namespace Pantrelle {

namespace {

struct MoveTarget
{
    Protections protections;
    int validitySeconds = 0;
};

struct EntryAliases
{
    QString own;
    QString staging;
};

// What one key store part of an entry's move did, and what the settings part after it does.
struct MoveStep
{
    enum Next {
        SaveStaged, // payload: the secret under the staging key
        SaveMoved, // payload: the secret under the entry's new protected key
        DropStaged, // the new entry has been read back and the staging key removed
        Done // the entry was protected already
    };
    KeyStoreResult result = KeyStoreResult::success();
    Next next = Done;
    QByteArray secret;
    QByteArray payload;
};

MoveStep failedStep(const KeyStoreResult &failure)
{
    MoveStep step;
    step.result = failure;
    return step;
}

MoveStep failedStep(Error error, const QString &errorString)
{
    return failedStep(KeyStoreResult::failure(error, errorString));
}

MoveStep keyStoreUnavailable()
{
    return failedStep(AccessError, MovePasswordJobPrivate::tr("Could not open keystore"));
}

MoveStep readBackFailure()
{
    return failedStep(OperationFailed, MovePasswordJobPrivate::tr("The moved secret did not read back as it was"));
}

MoveStep keyRemovalFailure()
{
    return failedStep(OperationFailed, MovePasswordJobPrivate::tr("Could not remove private key from keystore"));
}

// Makes the protected key of alias anew, in place of whatever the key store holds there, and
// seals secret under it.
MoveStep sealUnderNewKey(const java::security::KeyStore &keyStore, const QString &alias, const QByteArray &secret,
                         const MoveTarget &target, MoveStep::Next next)
{
    if (keyStore.containsAlias(alias) && !keyStore.deleteEntry(alias) && keyStore.containsAlias(alias))
        return keyRemovalFailure();
    const ProtectedKeyGeneration generation = generateProtectedKey(alias, target.protections, target.validitySeconds);
    if (generation.outcome != ProtectedKeyGeneration::Generated)
        return failedStep(protectedKeyGenerationFailure(generation));
    const Protections madeWith =
        generation.inStrongBox ? target.protections : target.protections & ~Protections(StrongBox);
    const KeyStoreResult sealed = sealUnderProtectedKey(generation.key, alias, secret, madeWith);
    if (sealed.error != NoError) {
        // A staging key that holds nothing would only take a place among the application's keys.
        if (next == MoveStep::SaveStaged)
            keyStore.deleteEntry(alias);
        return failedStep(sealed);
    }
    MoveStep step;
    step.result = KeyStoreResult::success(QByteArray(), sealed.security);
    step.next = next;
    step.secret = secret;
    step.payload = sealed.bytes;
    return step;
}

// A protected entry: a move that stopped after storing it is finished once it reads back, and one
// that never ran has nothing to do but remove a staging key left behind.
MoveStep continueProtected(const java::security::KeyStore &keyStore, const EntryAliases &aliases,
                           const QByteArray &payload, bool staged)
{
    if (staged) {
        const KeyStoreResult moved = decryptForProtectedEntry(aliases.own, payload);
        if (moved.error != NoError)
            return failedStep(moved);
        if (!removeStagingKey(keyStore, aliases.staging))
            return keyRemovalFailure();
        MoveStep step;
        step.result = KeyStoreResult::success(QByteArray(), moved.security);
        step.next = MoveStep::DropStaged;
        return step;
    }
    const java::security::KeyStore::Entry entry =
        keyStore.getEntry(aliases.own, java::security::KeyStore::ProtectionParameter(nullptr));
    if (!entry.isValid() || !isSecretKeyEntry(entry))
        return failedStep(decryptForProtectedEntry(aliases.own, payload));
    removeStagingKey(keyStore, aliases.staging);
    MoveStep step;
    step.result = KeyStoreResult::success(
        QByteArray(), protectedKeySecurity(javax::crypto::SecretKey(java::security::KeyStore::SecretKeyEntry(entry).getSecretKey())));
    return step;
}

// The first key store part of a move, which what the entry holds sends on.
MoveStep beginMove(const EntryAliases &aliases, bool protectedEntry, const QByteArray &payload,
                   const QByteArray &stagedPayload, const MoveTarget &target)
{
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return keyStoreUnavailable();
    const bool staged = !stagedPayload.isNull();
    if (protectedEntry)
        return continueProtected(keyStore, aliases, payload, staged);

    // A key pair that still reads holds the secret, whatever an earlier run staged: an earlier
    // release may have written the entry since.
    if (holdsKeyPair(aliases.own)) {
        const KeyStoreResult own = decryptForEntry(aliases.own, payload);
        if (own.error != NoError)
            return failedStep(own);
        return sealUnderNewKey(keyStore, aliases.staging, own.bytes, target, MoveStep::SaveStaged);
    }
    // Without a staged secret the entry is unreadable, and the read's failure says why.
    if (!staged)
        return failedStep(decryptForEntry(aliases.own, payload));
    const KeyStoreResult aside = decryptForProtectedEntry(aliases.staging, stagedPayload);
    if (aside.error != NoError)
        return failedStep(aside);
    return sealUnderNewKey(keyStore, aliases.own, aside.bytes, target, MoveStep::SaveMoved);
}

// Steps 3 and 4: the staged secret as stored, read back, lets the key pair go.
MoveStep replaceKeyPair(const EntryAliases &aliases, const QByteArray &storedStaged, const QByteArray &secret,
                        const MoveTarget &target)
{
    const KeyStoreResult aside = decryptForProtectedEntry(aliases.staging, storedStaged);
    if (aside.error != NoError)
        return failedStep(aside);
    if (aside.bytes != secret)
        return readBackFailure();
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return keyStoreUnavailable();
    return sealUnderNewKey(keyStore, aliases.own, secret, target, MoveStep::SaveMoved);
}

// Step 6: the new entry as stored, read back, lets the staging key go.
MoveStep releaseStagingKey(const EntryAliases &aliases, const QByteArray &storedPayload, const QByteArray &secret,
                           const EntrySecurity &security)
{
    const KeyStoreResult moved = decryptForProtectedEntry(aliases.own, storedPayload);
    if (moved.error != NoError)
        return failedStep(moved);
    if (moved.bytes != secret)
        return readBackFailure();
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return keyStoreUnavailable();
    if (!removeStagingKey(keyStore, aliases.staging))
        return keyRemovalFailure();
    MoveStep step;
    step.result = KeyStoreResult::success(QByteArray(), security);
    step.next = MoveStep::DropStaged;
    return step;
}

// The move of one entry, from settings part to key store part and back, until done gets its
// outcome. The caller holds the entry's lock throughout; lock is null where it holds the whole
// file's, which includes the save turn.
class EntryMove : public std::enable_shared_from_this<EntryMove>
{
public:
    using Done = std::function<void(const KeyStoreResult &)>;

    static void run(MovePasswordJobPrivate *d, const QString &key, EntryLock *lock, Done done)
    {
        std::shared_ptr<EntryMove>(new EntryMove(d, key, lock, std::move(done)))->begin();
    }

private:
    EntryMove(MovePasswordJobPrivate *d, const QString &key, EntryLock *lock, Done done)
        : d(d)
        , key(key)
        , aliases{keyAlias(d->service, key), stagingAlias(d->service, key)}
        , target{d->protections, d->userAuthenticationValidity}
        , lock(lock)
        , done(std::move(done))
    {
    }

    void begin()
    {
        {
            PlainTextStore store(d->service, d->settings);
            // What another process changed before the lock was taken counts.
            store.refresh();
            if (!store.checkReadable()) {
                done(KeyStoreResult::failure(store.error(), store.errorString()));
                return;
            }
            stored = store.storedValues(key);
        }
        if (!stored.data.isValid()) {
            done(KeyStoreResult::failure(EntryNotFound, MovePasswordJobPrivate::tr("Entry not found")));
            return;
        }
        const bool protectedEntry = ProtectedEntry::isProtected(stored.type, &mode);
        if (!protectedEntry)
            mode = stringToDataMode(stored.type.toString());
        d->runKeyStoreWork<MoveStep>(
            [aliases = aliases, protectedEntry, payload = stored.data.toByteArray(),
             stagedPayload = stored.stagedData.isValid() ? stored.stagedData.toByteArray() : QByteArray(),
             target = target] { return beginMove(aliases, protectedEntry, payload, stagedPayload, target); },
            [self = shared_from_this()](const MoveStep &step) { self->afterKeyStore(step); });
    }

    void afterKeyStore(const MoveStep &step)
    {
        if (step.result.error != NoError || step.next == MoveStep::Done) {
            done(step.result);
            return;
        }
        switch (step.next) {
        case MoveStep::SaveStaged:
            stored.stagedType = ProtectedEntry::typeValue(mode);
            stored.stagedData = step.payload;
            if (!save())
                return;
            d->runKeyStoreWork<MoveStep>(
                [aliases = aliases, storedStaged = stored.stagedData.toByteArray(), secret = step.secret,
                 target = target] { return replaceKeyPair(aliases, storedStaged, secret, target); },
                [self = shared_from_this()](const MoveStep &next) { self->afterKeyStore(next); });
            return;
        case MoveStep::SaveMoved:
            stored.type = ProtectedEntry::typeValue(mode);
            stored.data = step.payload;
            if (!save())
                return;
            d->runKeyStoreWork<MoveStep>(
                [aliases = aliases, storedPayload = stored.data.toByteArray(), secret = step.secret,
                 security = step.result.security] {
                    return releaseStagingKey(aliases, storedPayload, secret, security);
                },
                [self = shared_from_this()](const MoveStep &next) { self->afterKeyStore(next); });
            return;
        case MoveStep::DropStaged:
            stored.stagedType = QVariant();
            stored.stagedData = QVariant();
            if (save())
                done(step.result);
            return;
        case MoveStep::Done:
            break;
        }
    }

    // Stores the four values of stored and takes them back as the settings keep them, for the
    // read-back; false after reporting a failure.
    bool save()
    {
        std::optional<EntryLock::SaveTurn> saveTurn;
        if (lock)
            saveTurn.emplace(*lock);
        PlainTextStore store(d->service, d->settings);
        store.restore(key, stored);
        if (store.error() != NoError) {
            done(KeyStoreResult::failure(store.error(), store.errorString()));
            return false;
        }
        stored = store.storedValues(key);
        return true;
    }

    MovePasswordJobPrivate *const d;
    const QString key;
    const EntryAliases aliases;
    const MoveTarget target;
    EntryLock *const lock;
    const Done done;
    PlainTextStore::StoredValues stored;
    DataMode mode = DataMode::Text;
};

// The moves of a service's entries, one after the other. Moves that end at once call next() from
// inside it; the loop takes them up rather than nesting a call per entry.
class ServiceMove : public std::enable_shared_from_this<ServiceMove>
{
public:
    ServiceMove(MovePasswordJobPrivate *d, const QStringList &keys, std::shared_ptr<ServiceEntriesLock> lock)
        : d(d)
        , keys(keys)
        , lock(std::move(lock))
    {
    }

    void next()
    {
        if (looping) {
            moveEnded = true;
            return;
        }
        looping = true;
        do {
            moveEnded = false;
            if (index == keys.size()) {
                looping = false;
                finish();
                return;
            }
            EntryMove::run(d, keys.at(index++), nullptr, [self = shared_from_this()](const KeyStoreResult &outcome) {
                // Every entry gets its turn; the first failure is the one reported.
                if (outcome.error != NoError && self->firstFailure.error == NoError)
                    self->firstFailure = outcome;
                self->next();
            });
        } while (moveEnded);
        looping = false;
    }

private:
    void finish()
    {
        lock->release();
        if (firstFailure.error != NoError) {
            d->emitFinishedWithError(firstFailure.error, firstFailure.errorString);
            return;
        }
        d->emitFinished();
    }

    MovePasswordJobPrivate *const d;
    const QStringList keys;
    const std::shared_ptr<ServiceEntriesLock> lock;
    KeyStoreResult firstFailure = KeyStoreResult::success();
    int index = 0;
    bool looping = false;
    bool moveEnded = false;
};

void moveAllEntries(MovePasswordJobPrivate *d)
{
    // No other process makes, moves or removes an entry of these settings until every move is over.
    auto lock = std::make_shared<ServiceEntriesLock>(d->service, d->settings, EntryLock::Exclusive);
    d->runKeyStoreWork<ServiceKeyPairs>(
        [service = d->service] { return findServiceKeyPairs(service); },
        [d, lock](const ServiceKeyPairs &keyPairs) {
            QStringList keys;
            {
                PlainTextStore store(d->service, d->settings);
                ServiceEntries entries;
                const EntriesLookup lookup = matchWithSettings(keyPairs, store, &entries);
                if (lookup != EntriesLookup::Found) {
                    lock->release();
                    d->emitFinishedWithError(
                        lookupError(lookup, store),
                        lookupErrorString(lookup, store, MovePasswordJobPrivate::tr("Could not open keystore"),
                                          MovePasswordJobPrivate::tr("Could not list the keystore's entries")));
                    return;
                }
                keys = entries.complete;
            }
            std::make_shared<ServiceMove>(d, keys, lock)->next();
        });
}

} // namespace

void AndroidKeyStoreBackend::movePassword(MovePasswordJobPrivate *d) const
{
    if (finishedForUnsafeService(d))
        return;
    d->achieved = EntrySecurity();
    if (d->protections == NoProtection) {
        d->emitFinishedWithError(ProtectionUnavailable,
                                 MovePasswordJobPrivate::tr("A move needs the protections to move the entry to"));
        return;
    }
    const KeyStoreResult refused = refusedProtectionRequest(d->protections, d->userAuthenticationValidity);
    if (refused.error != NoError) {
        d->emitFinishedWithError(refused.error, refused.errorString);
        return;
    }
    if (d->allEntries) {
        moveAllEntries(d);
        return;
    }

    const QString settingsFile = PlainTextStore(d->service, d->settings).fileName();
    auto lock = std::make_shared<EntryLock>(settingsFile, keyAlias(d->service, d->key), EntryLock::Exclusive);
    EntryMove::run(d, d->key, lock.get(), [d, lock](const KeyStoreResult &outcome) {
        lock->release();
        if (outcome.error != NoError) {
            d->emitFinishedWithError(outcome.error, outcome.errorString);
            return;
        }
        d->achieved = outcome.security;
        d->emitFinished();
    });
}

} // namespace Pantrelle
