// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/jni/javasecurity_p.h"

#include "android/jni/javaxsecurity_p.h"

namespace Pantrelle {
namespace java {
namespace security {

KeyPairGenerator KeyPairGenerator::getInstance(const QString &algorithm, const QString &provider)
{
    return objectCallResult<KeyPairGenerator>(QAndroidJniObject::callStaticObjectMethod(
            "java/security/KeyPairGenerator", "getInstance",
            "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyPairGenerator;",
            QAndroidJniObject::fromString(algorithm).object(),
            QAndroidJniObject::fromString(provider).object()));
}

// With the Android key store as provider this must succeed before generateKeyPair(), because the
// parameters carry the alias that the new pair is stored under.
bool KeyPairGenerator::initialize(const spec::AlgorithmParameterSpec &parameters) const
{
    callMethod<void>("initialize", "(Ljava/security/spec/AlgorithmParameterSpec;)V", parameters.object());
    return voidCallResult();
}

KeyPair KeyPairGenerator::generateKeyPair() const
{
    return objectCallResult<KeyPair>(callObjectMethod("generateKeyPair", "()Ljava/security/KeyPair;"));
}

KeyStore KeyStore::getInstance(const QString &type)
{
    return objectCallResult<KeyStore>(QAndroidJniObject::callStaticObjectMethod(
            "java/security/KeyStore", "getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
            QAndroidJniObject::fromString(type).object()));
}

// Java refuses every other operation on a key store that has not been loaded, so
// openAndroidKeyStore() hands one out only after this succeeds. A null parameter is valid here.
bool KeyStore::load(const LoadStoreParameter &parameter) const
{
    callMethod<void>("load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", parameter.object());
    return voidCallResult();
}

bool KeyStore::containsAlias(const QString &alias) const
{
    return booleanCallResult(callMethod<jboolean>("containsAlias", "(Ljava/lang/String;)Z",
                                                  QAndroidJniObject::fromString(alias).object()));
}

// The Java method returns nothing, so true means only that it did not throw. After a false the
// pair may still be gone, which is why DeletePasswordJobPrivate asks containsAlias() as well.
bool KeyStore::deleteEntry(const QString &alias) const
{
    callMethod<void>("deleteEntry", "(Ljava/lang/String;)V", QAndroidJniObject::fromString(alias).object());
    return voidCallResult();
}

java::util::Enumeration KeyStore::aliases() const
{
    return objectCallResult<java::util::Enumeration>(callObjectMethod("aliases", "()Ljava/util/Enumeration;"));
}

KeyStore::Entry KeyStore::getEntry(const QString &alias, const ProtectionParameter &protection) const
{
    // JNI writes nested classes with a dollar sign. Java returns null for an unknown alias without
    // throwing, so a missing entry raises no exception.
    return objectCallResult<Entry>(callObjectMethod(
            "getEntry",
            "(Ljava/lang/String;Ljava/security/KeyStore$ProtectionParameter;)Ljava/security/KeyStore$Entry;",
            QAndroidJniObject::fromString(alias).object(), protection.object()));
}

javax::security::cert::Certificate KeyStore::PrivateKeyEntry::getCertificate() const
{
    // The signature must name the class that Java declares, java.security.cert.Certificate,
    // although the C++ wrapper sits in the javax namespace; otherwise the method is not found.
    return objectCallResult<javax::security::cert::Certificate>(
            callObjectMethod("getCertificate", "()Ljava/security/cert/Certificate;"));
}

PrivateKey KeyStore::PrivateKeyEntry::getPrivateKey() const
{
    return objectCallResult<PrivateKey>(callObjectMethod("getPrivateKey", "()Ljava/security/PrivateKey;"));
}

SecureRandom::SecureRandom()
    : Object(QAndroidJniObject("java/security/SecureRandom"))
{
    handleExceptions();
}

QByteArray SecureRandom::nextBytes(int count) const
{
    // Java fills the array in place, so the same object is passed to the call and read back
    // afterwards. A count of 32 gives 32 bytes, or an empty array on failure, so callers must
    // check the size before using the result.
    const QAndroidJniObject bytes = newJavaByteArray(count);
    callWithJavaByteArray(bytes, [this](jbyteArray array) { callMethod<void>("nextBytes", "([B)V", array); });
    return byteArrayCallResult(bytes);
}

java::math::BigInteger interfaces::RSAKey::getModulus() const
{
    // rsaBlockSize() derives the block length from this: a 2048-bit modulus gives (2048 + 7) / 8 =
    // 256 bytes.
    return objectCallResult<java::math::BigInteger>(callObjectMethod("getModulus", "()Ljava/math/BigInteger;"));
}

} // namespace security
} // namespace java
} // namespace Pantrelle
