// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVASECURITY_P_H
#define PANTRELLE_JAVASECURITY_P_H

#include "backends/android/jni/javalang_p.h"
#include "backends/android/jni/javamath_p.h"
#include "backends/android/jni/javautil_p.h"

#include <QString>

namespace Pantrelle {

namespace javax {
namespace security {
namespace cert {
class Certificate;
} // namespace cert
} // namespace security
} // namespace javax

namespace java {
namespace security {

namespace spec {

class PANTRELLE_EXPORT AlgorithmParameterSpec : public java::lang::Object
{
public:
    AlgorithmParameterSpec(const JniObject &object) : Object(object) {}
    AlgorithmParameterSpec(jobject object) : Object(object) {}
};

class PANTRELLE_EXPORT KeySpec : public java::lang::Object
{
public:
    KeySpec(const JniObject &object) : Object(object) {}
    KeySpec(jobject object) : Object(object) {}
};

} // namespace spec

class PANTRELLE_EXPORT Key : public java::lang::Object
{
public:
    Key(const JniObject &object) : Object(object) {}
    Key(jobject object) : Object(object) {}
};

class PANTRELLE_EXPORT PublicKey : public Key
{
public:
    PublicKey(const JniObject &object) : Key(object) {}
    PublicKey(jobject object) : Key(object) {}
};

class PANTRELLE_EXPORT PrivateKey : public Key
{
public:
    PrivateKey(const JniObject &object) : Key(object) {}
    PrivateKey(jobject object) : Key(object) {}
};

// For the key store's own keys: their KeyInfo (API 23 on).
class PANTRELLE_EXPORT KeyFactory : public java::lang::Object
{
public:
    KeyFactory(const JniObject &object) : Object(object) {}
    KeyFactory(jobject object) : Object(object) {}

    static KeyFactory getInstance(const QString &algorithm, const QString &provider);
    spec::KeySpec getKeySpec(const Key &key, const java::lang::Class &keySpec) const;
};

class PANTRELLE_EXPORT KeyPair : public java::lang::Object
{
public:
    KeyPair(const JniObject &object) : Object(object) {}
    KeyPair(jobject object) : Object(object) {}
};

class PANTRELLE_EXPORT KeyPairGenerator : public java::lang::Object
{
public:
    KeyPairGenerator(const JniObject &object) : Object(object) {}
    KeyPairGenerator(jobject object) : Object(object) {}

    static KeyPairGenerator getInstance(const QString &algorithm, const QString &provider);
    bool initialize(const spec::AlgorithmParameterSpec &parameters) const;
    KeyPair generateKeyPair() const;
};

class PANTRELLE_EXPORT Provider : public java::lang::Object
{
public:
    Provider(const JniObject &object) : Object(object) {}
    Provider(jobject object) : Object(object) {}

    // A java.security.Provider.Service; invalid, without an exception, when the provider offers
    // no such service.
    java::lang::Object getService(const QString &type, const QString &algorithm) const;
};

class PANTRELLE_EXPORT KeyStore : public java::lang::Object
{
public:
    class PANTRELLE_EXPORT Entry : public java::lang::Object
    {
    public:
        Entry(const JniObject &object) : Object(object) {}
        Entry(jobject object) : Object(object) {}
    };

    class PANTRELLE_EXPORT PrivateKeyEntry : public java::lang::Object
    {
    public:
        PrivateKeyEntry(const JniObject &object) : Object(object) {}
        PrivateKeyEntry(jobject object) : Object(object) {}

        javax::security::cert::Certificate getCertificate() const;
        PrivateKey getPrivateKey() const;
    };

    class PANTRELLE_EXPORT SecretKeyEntry : public java::lang::Object
    {
    public:
        SecretKeyEntry(const JniObject &object) : Object(object) {}
        SecretKeyEntry(jobject object) : Object(object) {}

        // The Java class, to tell this kind of entry from a key pair's.
        static java::lang::Class javaClass();
        // A javax.crypto.SecretKey.
        Key getSecretKey() const;
    };

    class PANTRELLE_EXPORT LoadStoreParameter : public java::lang::Object
    {
    public:
        LoadStoreParameter(const JniObject &object) : Object(object) {}
        LoadStoreParameter(jobject object) : Object(object) {}
    };

    class PANTRELLE_EXPORT ProtectionParameter : public java::lang::Object
    {
    public:
        ProtectionParameter(const JniObject &object) : Object(object) {}
        ProtectionParameter(jobject object) : Object(object) {}
    };

    KeyStore(const JniObject &object) : Object(object) {}
    KeyStore(jobject object) : Object(object) {}

    static KeyStore getInstance(const QString &type);
    bool load(const LoadStoreParameter &parameter) const;
    bool containsAlias(const QString &alias) const;
    bool deleteEntry(const QString &alias) const;
    java::util::Enumeration aliases() const;
    Provider getProvider() const;
    Entry getEntry(const QString &alias, const ProtectionParameter &protection) const;
};

class PANTRELLE_EXPORT SecureRandom : public java::lang::Object
{
public:
    SecureRandom();
    SecureRandom(const JniObject &object) : Object(object) {}
    SecureRandom(jobject object) : Object(object) {}

    QByteArray nextBytes(int count) const;
};

namespace interfaces {

// Built from a key through the constructor from JniObject; the Java type is not tested.
class PANTRELLE_EXPORT RSAKey : public java::lang::Object
{
public:
    RSAKey(const JniObject &object) : Object(object) {}
    RSAKey(jobject object) : Object(object) {}

    java::math::BigInteger getModulus() const;
};

} // namespace interfaces

} // namespace security
} // namespace java
} // namespace Pantrelle

#endif
