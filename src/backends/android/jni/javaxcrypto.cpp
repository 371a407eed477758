// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/javaxcrypto_p.h"

namespace Pantrelle {
namespace javax {
namespace crypto {

Cipher Cipher::getInstance(const QString &transformation)
{
    return objectCallResult<Cipher>(jni::callStaticObjectMethod(
            "javax/crypto/Cipher", "getInstance", "(Ljava/lang/String;)Ljavax/crypto/Cipher;",
            JniObject::fromString(transformation).object()));
}

bool Cipher::init(int mode, const java::security::Key &key) const
{
    jni::callMethod<void>(*this, "init", "(ILjava/security/Key;)V", jint(mode), key.object());
    return voidCallResult();
}

bool Cipher::init(int mode, const java::security::Key &key,
                  const java::security::spec::AlgorithmParameterSpec &parameters) const
{
    jni::callMethod<void>(*this, "init", "(ILjava/security/Key;Ljava/security/spec/AlgorithmParameterSpec;)V", jint(mode),
                     key.object(), parameters.object());
    return voidCallResult();
}

bool Cipher::updateAAD(const QByteArray &additionalData) const
{
    callWithJavaByteArray(additionalData,
                          [this](jbyteArray array) { jni::callMethod<void>(*this, "updateAAD", "([B)V", array); });
    return voidCallResult();
}

QByteArray Cipher::doFinal(const QByteArray &input) const
{
    return byteArrayCallResult(callWithJavaByteArray(
            input, [this](jbyteArray array) { return jni::callObjectMethod(*this, "doFinal", "([B)[B", array); }));
}

QByteArray Cipher::getIV() const
{
    return byteArrayCallResult(jni::callObjectMethod(*this, "getIV", "()[B"));
}

KeyGenerator KeyGenerator::getInstance(const QString &algorithm, const QString &provider)
{
    return objectCallResult<KeyGenerator>(jni::callStaticObjectMethod(
            "javax/crypto/KeyGenerator", "getInstance", "(Ljava/lang/String;Ljava/lang/String;)Ljavax/crypto/KeyGenerator;",
            JniObject::fromString(algorithm).object(), JniObject::fromString(provider).object()));
}

bool KeyGenerator::init(const java::security::spec::AlgorithmParameterSpec &parameters) const
{
    jni::callMethod<void>(*this, "init", "(Ljava/security/spec/AlgorithmParameterSpec;)V", parameters.object());
    return voidCallResult();
}

SecretKey KeyGenerator::generateKey() const
{
    return objectCallResult<SecretKey>(jni::callObjectMethod(*this, "generateKey", "()Ljavax/crypto/SecretKey;"));
}

SecretKeyFactory SecretKeyFactory::getInstance(const QString &algorithm, const QString &provider)
{
    return objectCallResult<SecretKeyFactory>(jni::callStaticObjectMethod(
            "javax/crypto/SecretKeyFactory", "getInstance",
            "(Ljava/lang/String;Ljava/lang/String;)Ljavax/crypto/SecretKeyFactory;",
            JniObject::fromString(algorithm).object(), JniObject::fromString(provider).object()));
}

java::security::spec::KeySpec SecretKeyFactory::getKeySpec(const SecretKey &key, const java::lang::Class &keySpec) const
{
    return objectCallResult<java::security::spec::KeySpec>(jni::callObjectMethod(
            *this, "getKeySpec", "(Ljavax/crypto/SecretKey;Ljava/lang/Class;)Ljava/security/spec/KeySpec;", key.object(),
            keySpec.object()));
}

CipherInputStream::CipherInputStream(const java::io::InputStream &input, const Cipher &cipher)
    : InputStream(jni::newObject("javax/crypto/CipherInputStream",
                                    "(Ljava/io/InputStream;Ljavax/crypto/Cipher;)V", input.object(),
                                    cipher.object()))
{
    handleExceptions();
}

CipherOutputStream::CipherOutputStream(const java::io::OutputStream &output, const Cipher &cipher)
    : OutputStream(jni::newObject("javax/crypto/CipherOutputStream",
                                     "(Ljava/io/OutputStream;Ljavax/crypto/Cipher;)V", output.object(),
                                     cipher.object()))
{
    handleExceptions();
}

spec::SecretKeySpec::SecretKeySpec(const QByteArray &key, const QString &algorithm)
    : Key(callWithJavaByteArray(key, [&algorithm](jbyteArray array) {
          return jni::newObject("javax/crypto/spec/SecretKeySpec", "([BLjava/lang/String;)V", array,
                                   JniObject::fromString(algorithm).object());
      }))
{
    handleExceptions();
}

spec::GCMParameterSpec::GCMParameterSpec(int tagLengthBits, const QByteArray &nonce)
    : AlgorithmParameterSpec(callWithJavaByteArray(nonce, [tagLengthBits](jbyteArray array) {
          return jni::newObject("javax/crypto/spec/GCMParameterSpec", "(I[B)V", jint(tagLengthBits), array);
      }))
{
    handleExceptions();
}

} // namespace crypto
} // namespace javax
} // namespace Pantrelle
