// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "sessioncipher_p.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

namespace Pantrelle {

namespace {

constexpr int primeBytes = 128;
constexpr int aesKeyBytes = 16;
constexpr int aesBlockBytes = 16;

struct BignumDeleter
{
    void operator()(BIGNUM *number) const { BN_clear_free(number); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumDeleter>;

struct BnContextDeleter
{
    void operator()(BN_CTX *context) const { BN_CTX_free(context); }
};

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

struct PkeyContextDeleter
{
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
};

Bignum secondOakleyPrime()
{
    return Bignum(BN_get_rfc2409_prime_1024(nullptr));
}

Bignum fromBytes(const QByteArray &bytes)
{
    return Bignum(BN_bin2bn(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), nullptr));
}

QByteArray toPaddedBytes(const BIGNUM *number)
{
    QByteArray bytes(primeBytes, '\0');
    if (BN_bn2binpad(number, reinterpret_cast<unsigned char *>(bytes.data()), primeBytes) != primeBytes)
        return QByteArray();
    return bytes;
}

// g^e mod p, or e's power of another base, in constant time for the secret exponent.
Bignum modularPower(const BIGNUM *base, const QByteArray &exponentBytes, const BIGNUM *prime)
{
    std::unique_ptr<BN_CTX, BnContextDeleter> context(BN_CTX_new());
    Bignum exponent = fromBytes(exponentBytes);
    Bignum result(BN_new());
    if (!context || !exponent || !result)
        return Bignum();
    BN_set_flags(exponent.get(), BN_FLG_CONSTTIME);
    if (!BN_mod_exp(result.get(), base, exponent.get(), prime, context.get()))
        return Bignum();
    return result;
}

bool hkdfSha256(const QByteArray &inputKey, QByteArray *outputKey)
{
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter> context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    if (!context || EVP_PKEY_derive_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) <= 0
        || EVP_PKEY_CTX_set1_hkdf_key(context.get(), reinterpret_cast<const unsigned char *>(inputKey.constData()),
                                      int(inputKey.size())) <= 0)
        return false;
    QByteArray key(aesKeyBytes, '\0');
    size_t length = size_t(key.size());
    if (EVP_PKEY_derive(context.get(), reinterpret_cast<unsigned char *>(key.data()), &length) <= 0
        || length != size_t(aesKeyBytes))
        return false;
    *outputKey = key;
    return true;
}

bool runAes(bool encrypting, const QByteArray &key, const QByteArray &iv, const QByteArray &input, QByteArray *output)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                             reinterpret_cast<const unsigned char *>(key.constData()),
                             reinterpret_cast<const unsigned char *>(iv.constData()), encrypting ? 1 : 0) != 1)
        return false;
    QByteArray result(input.size() + aesBlockBytes, '\0');
    auto *out = reinterpret_cast<unsigned char *>(result.data());
    int written = 0;
    int finalWritten = 0;
    const bool done = EVP_CipherUpdate(context.get(), out, &written,
                                       reinterpret_cast<const unsigned char *>(input.constData()), int(input.size())) == 1
        && EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) == 1;
    if (!done) {
        wipe(result);
        return false;
    }
    result.truncate(written + finalWritten);
    *output = result;
    return true;
}

} // namespace

void wipe(QByteArray &bytes)
{
    // A shared buffer is still in use elsewhere: only its last owner may overwrite it.
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

QString SessionCipher::plainAlgorithm()
{
    return QStringLiteral("plain");
}

QString SessionCipher::dhAesAlgorithm()
{
    return QStringLiteral("dh-ietf1024-sha256-aes128-cbc-pkcs7");
}

SessionCipher::SessionCipher(const QString &algorithm)
    : m_algorithm(algorithm)
{
    if (algorithm == plainAlgorithm()) {
        m_usable = true;
        return;
    }
    if (algorithm != dhAesAlgorithm())
        return;
    m_privateExponent = QByteArray(primeBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(m_privateExponent.data()), primeBytes) != 1)
        return;
    Bignum prime = secondOakleyPrime();
    Bignum generator(BN_new());
    if (!prime || !generator || !BN_set_word(generator.get(), 2))
        return;
    Bignum publicValue = modularPower(generator.get(), m_privateExponent, prime.get());
    if (!publicValue)
        return;
    m_publicKey = toPaddedBytes(publicValue.get());
    m_usable = !m_publicKey.isEmpty();
}

SessionCipher::~SessionCipher()
{
    wipe(m_privateExponent);
    wipe(m_aesKey);
}

QString SessionCipher::algorithm() const
{
    return m_algorithm;
}

bool SessionCipher::isUsable() const
{
    return m_usable;
}

QByteArray SessionCipher::publicKey() const
{
    return m_publicKey;
}

bool SessionCipher::agree(const QByteArray &servicePublicKey)
{
    if (m_algorithm == plainAlgorithm())
        return true;
    if (!m_usable)
        return false;
    Bignum prime = secondOakleyPrime();
    Bignum theirs = fromBytes(servicePublicKey);
    Bignum upperBound(BN_dup(prime.get()));
    if (!prime || !theirs || !upperBound || !BN_sub_word(upperBound.get(), 1))
        return false;
    // 0, 1 and p-1 would force the shared value into a tiny set.
    if (BN_cmp(theirs.get(), BN_value_one()) <= 0 || BN_cmp(theirs.get(), upperBound.get()) >= 0)
        return false;
    Bignum shared = modularPower(theirs.get(), m_privateExponent, prime.get());
    if (!shared)
        return false;
    // The service digests the shared value zero-padded to the prime's length; the minimal
    // encoding would disagree whenever the value has a leading zero byte.
    QByteArray sharedBytes = toPaddedBytes(shared.get());
    const bool derived = !sharedBytes.isEmpty() && hkdfSha256(sharedBytes, &m_aesKey);
    wipe(sharedBytes);
    return derived;
}

bool SessionCipher::encrypt(const QByteArray &plaintext, QByteArray *parameters, QByteArray *ciphertext) const
{
    if (m_algorithm == plainAlgorithm()) {
        parameters->clear();
        *ciphertext = plaintext;
        return true;
    }
    if (m_aesKey.isEmpty())
        return false;
    QByteArray iv(aesBlockBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), aesBlockBytes) != 1)
        return false;
    if (!runAes(true, m_aesKey, iv, plaintext, ciphertext))
        return false;
    *parameters = iv;
    return true;
}

bool SessionCipher::decrypt(const QByteArray &parameters, const QByteArray &ciphertext, QByteArray *plaintext) const
{
    if (m_algorithm == plainAlgorithm()) {
        *plaintext = ciphertext;
        return true;
    }
    if (m_aesKey.isEmpty() || parameters.size() != aesBlockBytes || ciphertext.size() % aesBlockBytes != 0)
        return false;
    return runAes(false, m_aesKey, parameters, ciphertext, plaintext);
}

} // namespace Pantrelle
