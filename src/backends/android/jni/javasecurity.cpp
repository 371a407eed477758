// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/javasecurity_p.h"

#include "backends/android/jni/javaxsecurity_p.h"

namespace Pantrelle {
namespace java {
namespace security {

KeyPairGenerator KeyPairGenerator::getInstance(const QString &algorithm, const QString &provider)
{
    return objectCallResult<KeyPairGenerator>(jni::callStaticObjectMethod(
            "java/security/KeyPairGenerator", "getInstance",
            "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyPairGenerator;",
            JniObject::fromString(algorithm).object(),
            JniObject::fromString(provider).object()));
}

bool KeyPairGenerator::initialize(const spec::AlgorithmParameterSpec &parameters) const
{
    jni::callMethod<void>(*this, "initialize", "(Ljava/security/spec/AlgorithmParameterSpec;)V", parameters.object());
    return voidCallResult();
}

KeyPair KeyPairGenerator::generateKeyPair() const
{
    return objectCallResult<KeyPair>(jni::callObjectMethod(*this, "generateKeyPair", "()Ljava/security/KeyPair;"));
}

KeyFactory KeyFactory::getInstance(const QString &algorithm, const QString &provider)
{
    return objectCallResult<KeyFactory>(jni::callStaticObjectMethod(
            "java/security/KeyFactory", "getInstance",
            "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyFactory;",
            JniObject::fromString(algorithm).object(), JniObject::fromString(provider).object()));
}

spec::KeySpec KeyFactory::getKeySpec(const Key &key, const java::lang::Class &keySpec) const
{
    return objectCallResult<spec::KeySpec>(jni::callObjectMethod(
            *this, "getKeySpec", "(Ljava/security/Key;Ljava/lang/Class;)Ljava/security/spec/KeySpec;", key.object(),
            keySpec.object()));
}

KeyStore KeyStore::getInstance(const QString &type)
{
    return objectCallResult<KeyStore>(jni::callStaticObjectMethod(
            "java/security/KeyStore", "getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
            JniObject::fromString(type).object()));
}

bool KeyStore::load(const LoadStoreParameter &parameter) const
{
    jni::callMethod<void>(*this, "load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", parameter.object());
    return voidCallResult();
}

bool KeyStore::containsAlias(const QString &alias) const
{
    return booleanCallResult(jni::callMethod<jboolean>(*this, "containsAlias", "(Ljava/lang/String;)Z",
                                                  JniObject::fromString(alias).object()));
}

bool KeyStore::deleteEntry(const QString &alias) const
{
    jni::callMethod<void>(*this, "deleteEntry", "(Ljava/lang/String;)V", JniObject::fromString(alias).object());
    return voidCallResult();
}

java::util::Enumeration KeyStore::aliases() const
{
    return objectCallResult<java::util::Enumeration>(jni::callObjectMethod(*this, "aliases", "()Ljava/util/Enumeration;"));
}

Provider KeyStore::getProvider() const
{
    return objectCallResult<Provider>(jni::callObjectMethod(*this, "getProvider", "()Ljava/security/Provider;"));
}

java::lang::Object Provider::getService(const QString &type, const QString &algorithm) const
{
    return objectCallResult<java::lang::Object>(jni::callObjectMethod(
            *this, "getService", "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/Provider$Service;",
            JniObject::fromString(type).object(), JniObject::fromString(algorithm).object()));
}

KeyStore::Entry KeyStore::getEntry(const QString &alias, const ProtectionParameter &protection) const
{
    return objectCallResult<Entry>(jni::callObjectMethod(*this, 
            "getEntry",
            "(Ljava/lang/String;Ljava/security/KeyStore$ProtectionParameter;)Ljava/security/KeyStore$Entry;",
            JniObject::fromString(alias).object(), protection.object()));
}

javax::security::cert::Certificate KeyStore::PrivateKeyEntry::getCertificate() const
{
    return objectCallResult<javax::security::cert::Certificate>(
            jni::callObjectMethod(*this, "getCertificate", "()Ljava/security/cert/Certificate;"));
}

PrivateKey KeyStore::PrivateKeyEntry::getPrivateKey() const
{
    return objectCallResult<PrivateKey>(jni::callObjectMethod(*this, "getPrivateKey", "()Ljava/security/PrivateKey;"));
}

java::lang::Class KeyStore::SecretKeyEntry::javaClass()
{
    static java::lang::KeptClass secretKeyEntry("java/security/KeyStore$SecretKeyEntry", false);
    return secretKeyEntry.get();
}

Key KeyStore::SecretKeyEntry::getSecretKey() const
{
    return objectCallResult<Key>(jni::callObjectMethod(*this, "getSecretKey", "()Ljavax/crypto/SecretKey;"));
}

SecureRandom::SecureRandom()
    : Object(jni::newObject("java/security/SecureRandom"))
{
    handleExceptions();
}

QByteArray SecureRandom::nextBytes(int count) const
{
    const JniObject bytes = newJavaByteArray(count);
    callWithJavaByteArray(bytes, [this](jbyteArray array) { jni::callMethod<void>(*this, "nextBytes", "([B)V", array); });
    return byteArrayCallResult(bytes);
}

java::math::BigInteger interfaces::RSAKey::getModulus() const
{
    return objectCallResult<java::math::BigInteger>(jni::callObjectMethod(*this, "getModulus", "()Ljava/math/BigInteger;"));
}

} // namespace security
} // namespace java
} // namespace Pantrelle
