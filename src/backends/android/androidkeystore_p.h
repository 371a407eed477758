// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ANDROIDKEYSTORE_P_H
#define PANTRELLE_ANDROIDKEYSTORE_P_H

#include "backends/android/jni/javasecurity_p.h"

#include <QString>
#include <QStringList>

namespace Pantrelle {

// The key store type and the provider of its key pair generator.
inline QString androidKeyStoreName()
{
    return QStringLiteral("AndroidKeyStore");
}

// The cipher of every stored entry: its output is stored as it comes, so it must never change.
inline QString entryCipherTransformation()
{
    return QStringLiteral("RSA/ECB/PKCS1Padding");
}

// The platform's key store, loaded; invalid when it cannot be opened or loaded.
java::security::KeyStore openAndroidKeyStore();

// The key pair of alias; invalid when the key store holds none under it.
java::security::KeyStore::PrivateKeyEntry privateKeyEntry(const java::security::KeyStore &keyStore,
                                                           const QString &alias);

// The keys of service's key pairs, each as the application spelt it, in the key store's order;
// false when the key store cannot list its aliases. With stagingAliases, the same walk gives the
// staging aliases of every service's moves too.
bool serviceKeyPairs(const java::security::KeyStore &keyStore, const QString &service, QStringList *keys,
                     QStringList *stagingAliases = nullptr);

// The length in bytes of one RSA block of key, which is that of its modulus; 0 when the modulus
// cannot be read.
int rsaBlockSize(const java::security::Key &key);

} // namespace Pantrelle

#endif
