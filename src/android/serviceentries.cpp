// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/serviceentries_p.h"

#include "android/androidkeystore_p.h"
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

EntriesLookup findServiceEntries(const java::security::KeyStore &keyStore, const QString &service,
                                 PlainTextStore &store, ServiceEntries *entries)
{
    QStringList keyPairKeys;
    if (!serviceKeyPairs(keyStore, service, &keyPairKeys))
        return EntriesLookup::KeyStoreUnlisted;
    const QStringList dataKeys = store.entryKeys();
    if (store.error() != NoError)
        return EntriesLookup::SettingsUnreadable;
    *entries = matchServiceEntries(keyPairKeys, dataKeys);
    return EntriesLookup::Found;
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
