// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVAXCRYPTO_P_H
#define PANTRELLE_JAVAXCRYPTO_P_H

#include "backends/android/jni/javaio_p.h"
#include "backends/android/jni/javalang_p.h"
#include "backends/android/jni/javasecurity_p.h"

#include <QByteArray>
#include <QString>

namespace Pantrelle {
namespace javax {
namespace crypto {

class PANTRELLE_EXPORT Cipher : public java::lang::Object
{
public:
    Cipher(const JniObject &object) : Object(object) {}
    Cipher(jobject object) : Object(object) {}

    static Cipher getInstance(const QString &transformation);
    bool init(int mode, const java::security::Key &key) const;
    bool init(int mode, const java::security::Key &key,
              const java::security::spec::AlgorithmParameterSpec &parameters) const;
    bool updateAAD(const QByteArray &additionalData) const;
    QByteArray doFinal(const QByteArray &input) const;
    // The initialisation vector that the cipher chose or was given; null when it has none.
    QByteArray getIV() const;

    static int DECRYPT_MODE;
    static int ENCRYPT_MODE;
};

class PANTRELLE_EXPORT SecretKey : public java::security::Key
{
public:
    SecretKey(const JniObject &object) : Key(object) {}
    SecretKey(jobject object) : Key(object) {}
};

// For the key store's secret keys, which the generator keeps under the alias of its parameters.
class PANTRELLE_EXPORT KeyGenerator : public java::lang::Object
{
public:
    KeyGenerator(const JniObject &object) : Object(object) {}
    KeyGenerator(jobject object) : Object(object) {}

    static KeyGenerator getInstance(const QString &algorithm, const QString &provider);
    bool init(const java::security::spec::AlgorithmParameterSpec &parameters) const;
    SecretKey generateKey() const;
};

// For the key store's secret keys: their KeyInfo (API 23 on).
class PANTRELLE_EXPORT SecretKeyFactory : public java::lang::Object
{
public:
    SecretKeyFactory(const JniObject &object) : Object(object) {}
    SecretKeyFactory(jobject object) : Object(object) {}

    static SecretKeyFactory getInstance(const QString &algorithm, const QString &provider);
    java::security::spec::KeySpec getKeySpec(const SecretKey &key, const java::lang::Class &keySpec) const;
};

class PANTRELLE_EXPORT CipherInputStream : public java::io::InputStream
{
public:
    CipherInputStream(const java::io::InputStream &input, const Cipher &cipher);
    CipherInputStream(const JniObject &object) : InputStream(object) {}
    CipherInputStream(jobject object) : InputStream(object) {}
};

class PANTRELLE_EXPORT CipherOutputStream : public java::io::OutputStream
{
public:
    CipherOutputStream(const java::io::OutputStream &output, const Cipher &cipher);
    CipherOutputStream(const JniObject &object) : OutputStream(object) {}
    CipherOutputStream(jobject object) : OutputStream(object) {}
};

namespace spec {

class PANTRELLE_EXPORT SecretKeySpec : public java::security::Key
{
public:
    SecretKeySpec(const QByteArray &key, const QString &algorithm);
    SecretKeySpec(const JniObject &object) : Key(object) {}
    SecretKeySpec(jobject object) : Key(object) {}
};

class PANTRELLE_EXPORT GCMParameterSpec : public java::security::spec::AlgorithmParameterSpec
{
public:
    GCMParameterSpec(int tagLengthBits, const QByteArray &nonce);
    GCMParameterSpec(const JniObject &object) : AlgorithmParameterSpec(object) {}
    GCMParameterSpec(jobject object) : AlgorithmParameterSpec(object) {}
};

} // namespace spec

} // namespace crypto
} // namespace javax
} // namespace Pantrelle

#endif
