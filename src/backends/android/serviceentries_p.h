// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SERVICEENTRIES_P_H
#define PANTRELLE_SERVICEENTRIES_P_H

#include "backends/android/entrylock_p.h"
#include "backends/android/jni/javasecurity_p.h"

#include <pantrelle/keychain.h>

#include <QString>
#include <QStringList>

#include <memory>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

namespace Pantrelle {

class PlainTextStore;

// A service's entries in one settings object, told apart by which of their two halves exist.
struct ServiceEntries
{
    // A key pair and data: the keys as the application spelt them.
    QStringList complete;
    // A key pair of the service, but no data in these settings: a write that failed after making
    // the pair, an entry kept in other settings, or one of a service whose name continues with "/".
    QStringList keyPairsWithoutData;
    // Data without a key pair of the service, keyed as the settings give it back: a key store that
    // lost its pairs, or, in settings that several services share, another service's entry.
    QStringList dataWithoutKeyPair;
};

// Matches the service's key pairs with the keys that hold data in its settings. Each list is sorted.
ServiceEntries matchServiceEntries(const QStringList &keyPairKeys, const QStringList &dataKeys);

enum class EntriesLookup {
    Found,
    KeyStoreUnavailable,
    KeyStoreUnlisted,
    SettingsUnreadable // the store holds the error to report
};

// A service's key pairs, from one walk of the key store's aliases: the key store half of a lookup,
// which touches no settings.
struct ServiceKeyPairs
{
    EntriesLookup lookup = EntriesLookup::KeyStoreUnavailable;
    // Loaded, for removing the pairs; invalid when the key store could not be opened.
    java::security::KeyStore keyStore{nullptr};
    QString service;
    QStringList keys;
    // The staging keys of moves, of any service: an entry whose move has set its key pair aside
    // is complete through its staging key.
    QStringList stagingAliases;
};
ServiceKeyPairs findServiceKeyPairs(const QString &service);

// Keeps the entry jobs of other processes off every entry of the service's settings file, for a
// job over all of them, from before its walk of the key pairs until release(): no entry is then
// listed or removed while another process has made or removed one of its halves and not yet the
// other. Taken on the job's thread; release() there too, before finished(). The settings opened to
// name the file stay open until release(), so that the job's settings part, which opens them again
// after the key store work, finds the file already read instead of reading it once more.
class ServiceEntriesLock
{
public:
    ServiceEntriesLock(const QString &service, QSettings *settings, EntryLock::Mode mode);

    void release();

private:
    std::unique_ptr<PlainTextStore> openedSettings;
    EntryLock lock;
};

// The settings half: matches the key pairs with one read of store's settings, as they are now.
// Under a ServiceEntriesLock, store is opened after the lock is taken.
EntriesLookup matchWithSettings(const ServiceKeyPairs &keyPairs, PlainTextStore &store, ServiceEntries *entries);

// The code and message of a lookup that failed. Each job passes the key store messages translated
// under its own class, with tr() and the texts written out, so that lupdate finds them there.
Error lookupError(EntriesLookup lookup, const PlainTextStore &store);
QString lookupErrorString(EntriesLookup lookup, const PlainTextStore &store, const QString &keyStoreUnavailable,
                          const QString &keyStoreUnlisted);

// True when another key of the service than key has a key pair and its entry under the same
// settings key: the settings fold slashes that the key alias keeps.
bool settingsKeyTakenByAnotherKey(const QStringList &keyPairKeys, const QString &key);

} // namespace Pantrelle

#endif
