// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/androidkeystore_p.h"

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

int rsaBlockSize(const java::security::Key &key)
{
    const int bits = java::security::interfaces::RSAKey(key).getModulus().bitLength();
    return bits > 0 ? (bits + 7) / 8 : 0;
}

} // namespace Pantrelle
