// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/stagingalias_p.h"

#include "backends/android/androidkeystore_p.h"
#include "backends/android/keyalias_p.h"
#include "backends/android/protectedkey_p.h"
#include "settings/settingskey_p.h"

#include <QCryptographicHash>
#include <QLatin1String>

namespace Pantrelle {

namespace {

const QLatin1String stagingPrefix("pantrelle_staging_");

} // namespace

QString stagingAlias(const QString &service, const QString &key)
{
    const QByteArray digest =
        QCryptographicHash::hash(keyAlias(service, normalizedSettingsKey(key)).toUtf8(), QCryptographicHash::Sha256);
    return stagingPrefix + QString::fromLatin1(digest.toHex());
}

bool isStagingAlias(const QString &alias)
{
    return alias.startsWith(stagingPrefix) && !alias.contains(QLatin1Char('/'));
}

bool holdsKeyPair(const QString &alias)
{
    const java::security::KeyStore keyStore = openAndroidKeyStore();
    if (!keyStore.isValid())
        return false;
    const java::security::KeyStore::Entry entry =
        keyStore.getEntry(alias, java::security::KeyStore::ProtectionParameter(nullptr));
    return entry.isValid() && !isSecretKeyEntry(entry);
}

bool removeStagingKey(const java::security::KeyStore &keyStore, const QString &stagingAlias)
{
    // As for a key pair, a key store that fails after removing the key has still removed it.
    return !keyStore.containsAlias(stagingAlias) || keyStore.deleteEntry(stagingAlias)
        || !keyStore.containsAlias(stagingAlias);
}

} // namespace Pantrelle
