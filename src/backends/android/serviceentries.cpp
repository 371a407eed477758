// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/serviceentries_p.h"

#include "backends/android/androidkeystore_p.h"
#include "backends/android/stagingalias_p.h"
#include "settings/plaintextstore_p.h"
#include "settings/settingskey_p.h"

#include <QSet>

namespace Pantrelle {

ServiceEntries matchServiceEntries(const QStringList &keyPairKeys, const QStringList &dataKeys)
{
    ServiceEntries entries;
    QSet<QString> unclaimedData(dataKeys.cbegin(), dataKeys.cend());
    for (const QString &key : keyPairKeys) {
        if (unclaimedData.remove(normalizedSettingsKey(key)))
            entries.complete.append(key);
        else
            entries.keyPairsWithoutData.append(key);
    }
    entries.dataWithoutKeyPair = QStringList(unclaimedData.cbegin(), unclaimedData.cend());
    entries.complete.sort();
    entries.keyPairsWithoutData.sort();
    entries.dataWithoutKeyPair.sort();
    return entries;
}

ServiceKeyPairs findServiceKeyPairs(const QString &service)
{
    ServiceKeyPairs keyPairs;
    keyPairs.service = service;
    keyPairs.keyStore = openAndroidKeyStore();
    if (!keyPairs.keyStore.isValid())
        return keyPairs;
    keyPairs.lookup = serviceKeyPairs(keyPairs.keyStore, service, &keyPairs.keys, &keyPairs.stagingAliases)
        ? EntriesLookup::Found
        : EntriesLookup::KeyStoreUnlisted;
    return keyPairs;
}

ServiceEntriesLock::ServiceEntriesLock(const QString &service, QSettings *settings, EntryLock::Mode mode)
    : openedSettings(std::make_unique<PlainTextStore>(service, settings))
    , lock(openedSettings->fileName(), mode)
{
}

void ServiceEntriesLock::release()
{
    openedSettings.reset();
    lock.release();
}

EntriesLookup matchWithSettings(const ServiceKeyPairs &keyPairs, PlainTextStore &store, ServiceEntries *entries)
{
    if (keyPairs.lookup != EntriesLookup::Found)
        return keyPairs.lookup;
    // An application's settings object keeps what it last read, without the entries that other
    // processes wrote or removed since, and QSettings removes only what it has read. The service's
    // own settings were read, or checked against the file, as the store opened them.
    if (!store.ownsSettings())
        store.refresh();
    const QStringList dataKeys = store.entryKeys();
    if (store.error() != NoError)
        return EntriesLookup::SettingsUnreadable;
    *entries = matchServiceEntries(keyPairs.keys, dataKeys);
    // Halfway through a move the entry's key is gone and its secret waits under the staging key,
    // beside its own data: it is still one complete entry.
    if (!keyPairs.stagingAliases.isEmpty()) {
        const QSet<QString> staging(keyPairs.stagingAliases.cbegin(), keyPairs.stagingAliases.cend());
        const QStringList withoutKeyPair = entries->dataWithoutKeyPair;
        for (const QString &key : withoutKeyPair) {
            if (store.storedValues(key).stagedData.isValid() && staging.contains(stagingAlias(keyPairs.service, key))) {
                entries->dataWithoutKeyPair.removeOne(key);
                entries->complete.append(key);
            }
        }
        entries->complete.sort();
    }
    return EntriesLookup::Found;
}

Error lookupError(EntriesLookup lookup, const PlainTextStore &store)
{
    switch (lookup) {
    case EntriesLookup::Found:
        return NoError;
    case EntriesLookup::KeyStoreUnavailable:
    case EntriesLookup::KeyStoreUnlisted:
        return AccessError;
    case EntriesLookup::SettingsUnreadable:
        return store.error();
    }
    return OperationFailed;
}

QString lookupErrorString(EntriesLookup lookup, const PlainTextStore &store, const QString &keyStoreUnavailable,
                          const QString &keyStoreUnlisted)
{
    switch (lookup) {
    case EntriesLookup::Found:
        return QString();
    case EntriesLookup::KeyStoreUnavailable:
        return keyStoreUnavailable;
    case EntriesLookup::KeyStoreUnlisted:
        return keyStoreUnlisted;
    case EntriesLookup::SettingsUnreadable:
        return store.errorString();
    }
    return QString();
}

bool settingsKeyTakenByAnotherKey(const QStringList &keyPairKeys, const QString &key)
{
    const QString settingsKey = normalizedSettingsKey(key);
    for (const QString &other : keyPairKeys) {
        if (other != key && normalizedSettingsKey(other) == settingsKey)
            return true;
    }
    return false;
}

} // namespace Pantrelle
