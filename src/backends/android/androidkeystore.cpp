// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystore_p.h"

#include "backends/android/keyalias_p.h"
#include "backends/android/stagingalias_p.h"

namespace Pantrelle {

java::security::KeyStore openAndroidKeyStore()
{
    const java::security::KeyStore keyStore = java::security::KeyStore::getInstance(androidKeyStoreName());
    if (!keyStore.isValid() || !keyStore.load(java::security::KeyStore::LoadStoreParameter(nullptr)))
        return java::security::KeyStore(nullptr);
    return keyStore;
}

java::security::KeyStore::PrivateKeyEntry privateKeyEntry(const java::security::KeyStore &keyStore,
                                                           const QString &alias)
{
    // The key store holds nothing but key pairs under our aliases, so the entry's Java type is
    // taken as it is.
    return java::security::KeyStore::PrivateKeyEntry(
        keyStore.getEntry(alias, java::security::KeyStore::ProtectionParameter(nullptr)));
}

bool serviceKeyPairs(const java::security::KeyStore &keyStore, const QString &service, QStringList *keys,
                     QStringList *stagingAliases)
{
    keys->clear();
    const java::util::Enumeration aliases = keyStore.aliases();
    if (!aliases.isValid())
        return false;
    // All aliases in three Java calls, rather than two calls and a string for each.
    const java::util::ArrayList list = java::util::Collections::list(aliases);
    if (!list.isValid())
        return false;
    QStringList allAliases;
    if (!stringArrayCallResult(list.toArray(), &allAliases))
        return false;
    const QString prefix = keyAlias(service, QString());
    for (const QString &alias : qAsConst(allAliases)) {
        if (alias.startsWith(prefix))
            keys->append(alias.mid(prefix.size()));
        else if (stagingAliases && isStagingAlias(alias))
            stagingAliases->append(alias);
    }
    return true;
}

int rsaBlockSize(const java::security::Key &key)
{
    const int bits = java::security::interfaces::RSAKey(key).getModulus().bitLength();
    return bits > 0 ? (bits + 7) / 8 : 0;
}

} // namespace Pantrelle
