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
