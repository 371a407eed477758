// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/probableprimes_p.h"

#include "vm/nativemethods_p.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <array>
#include <cstdint>
#include <memory>

namespace PantrelleHost {
namespace Internal {

namespace {

constexpr unsigned trialDivisionLimit = 8192;
// Below this a candidate could be one of the primes it is divided by.
constexpr int minimumBits = 16;
// How far past a random start the odd numbers are tried before the next start.
constexpr std::uint32_t searchWindow = 1u << 20;

constexpr bool isOddPrime(unsigned number)
{
    if (number < 3 || number % 2 == 0)
        return false;
    for (unsigned divisor = 3; divisor * divisor <= number; divisor += 2) {
        if (number % divisor == 0)
            return false;
    }
    return true;
}

constexpr std::size_t oddPrimeCount()
{
    std::size_t count = 0;
    for (unsigned number = 3; number < trialDivisionLimit; number += 2)
        count += isOddPrime(number) ? 1 : 0;
    return count;
}

using SmallPrimes = std::array<std::uint16_t, oddPrimeCount()>;

constexpr SmallPrimes oddPrimes = [] {
    SmallPrimes primes{};
    std::size_t index = 0;
    for (unsigned number = 3; number < trialDivisionLimit; number += 2) {
        if (isOddPrime(number))
            primes[index++] = std::uint16_t(number);
    }
    return primes;
}();

// The rounds OpenSSL 1.1 chose by size: they keep the chance that a random odd composite of that
// size passes below 2^-80.
int millerRabinRounds(int bits)
{
    return bits >= 3747 ? 3 : bits >= 1345 ? 4 : bits >= 476 ? 5 : bits >= 400 ? 6
        : bits >= 347 ? 7 : bits >= 308 ? 8 : bits >= 55 ? 27 : 34;
}

struct ContextFree
{
    void operator()(BN_CTX *context) const { BN_CTX_free(context); }
};
struct MontgomeryFree
{
    void operator()(BN_MONT_CTX *montgomery) const { BN_MONT_CTX_free(montgomery); }
};
using Context = std::unique_ptr<BN_CTX, ContextFree>;
using Montgomery = std::unique_ptr<BN_MONT_CTX, MontgomeryFree>;

// The numbers of one search or test, taken from the context and released with it; a secure
// context clears them when it is freed.
class ContextFrame
{
public:
    explicit ContextFrame(BN_CTX *context) : context(context) { BN_CTX_start(context); }
    ~ContextFrame() { BN_CTX_end(context); }
    ContextFrame(const ContextFrame &) = delete;
    ContextFrame &operator=(const ContextFrame &) = delete;

    BIGNUM *take() const { return BN_CTX_get(context); }

private:
    BN_CTX *const context;
};

enum class Primality { Composite, ProbablyPrime, Unknown };

// Miller-Rabin with random witnesses from [2, n - 2], for an odd n above the trial divisors.
// Unknown when libcrypto fails.
Primality millerRabin(const BIGNUM *n, int rounds, BN_CTX *context)
{
    const ContextFrame frame(context);
    BIGNUM *nMinusOne = frame.take();
    BIGNUM *oddPart = frame.take();
    BIGNUM *witnessRange = frame.take();
    BIGNUM *witness = frame.take();
    BIGNUM *power = frame.take();
    if (!power || !BN_copy(nMinusOne, n) || !BN_sub_word(nMinusOne, 1) || !BN_copy(witnessRange, n)
        || !BN_sub_word(witnessRange, 3))
        return Primality::Unknown;
    int twos = 0;
    while (!BN_is_bit_set(nMinusOne, twos))
        ++twos;
    const Montgomery montgomery(BN_MONT_CTX_new());
    if (!BN_rshift(oddPart, nMinusOne, twos) || !montgomery || !BN_MONT_CTX_set(montgomery.get(), n, context))
        return Primality::Unknown;

    for (int round = 0; round < rounds; ++round) {
        if (!BN_priv_rand_range(witness, witnessRange) || !BN_add_word(witness, 2)
            || !BN_mod_exp_mont(power, witness, oddPart, n, context, montgomery.get()))
            return Primality::Unknown;
        if (BN_is_one(power) || BN_cmp(power, nMinusOne) == 0)
            continue;
        int squarings = 1;
        for (; squarings < twos; ++squarings) {
            if (!BN_mod_sqr(power, power, n, context))
                return Primality::Unknown;
            if (BN_cmp(power, nMinusOne) == 0)
                break;
            // A square root of 1 other than -1: n is no prime.
            if (BN_is_one(power))
                return Primality::Composite;
        }
        if (squarings == twos)
            return Primality::Composite;
    }
    return Primality::ProbablyPrime;
}

// Residues of a search's start, which tell its secret like the prime itself.
struct Residues
{
    std::array<std::uint16_t, oddPrimes.size()> values;
    ~Residues() { OPENSSL_cleanse(values.data(), sizeof(values)); }

    bool fill(const BIGNUM *start)
    {
        for (std::size_t index = 0; index < oddPrimes.size(); ++index) {
            const BN_ULONG residue = BN_mod_word(start, oddPrimes[index]);
            if (residue == static_cast<BN_ULONG>(-1))
                return false;
            values[index] = static_cast<std::uint16_t>(residue);
        }
        return true;
    }

    bool divisibleAfter(std::uint32_t delta) const
    {
        for (std::size_t index = 0; index < oddPrimes.size(); ++index) {
            if ((values[index] + delta) % oddPrimes[index] == 0)
                return true;
        }
        return false;
    }
};

// Writes into prime a probable prime of exactly bits bits, its two top bits set so that the
// product of two has their full length, with gcd(prime - 1, publicExponent) == 1. The odd numbers
// after a random start are sieved with the start's residues, as OpenSSL's own search does: a
// division of the whole number for each small prime and start, not for each candidate.
bool findProbablePrime(BIGNUM *prime, int bits, const BIGNUM *publicExponent, BN_CTX *context)
{
    const ContextFrame frame(context);
    BIGNUM *start = frame.take();
    BIGNUM *primeMinusOne = frame.take();
    BIGNUM *divisor = frame.take();
    if (!divisor)
        return false;
    const int rounds = millerRabinRounds(bits);
    Residues residues;
    for (;;) {
        if (!BN_priv_rand(start, bits, BN_RAND_TOP_TWO, BN_RAND_BOTTOM_ODD) || !residues.fill(start))
            return false;
        for (std::uint32_t delta = 0; delta < searchWindow; delta += 2) {
            if (residues.divisibleAfter(delta))
                continue;
            if (!BN_copy(prime, start) || !BN_add_word(prime, delta))
                return false;
            if (BN_num_bits(prime) != bits)
                break;
            if (!BN_copy(primeMinusOne, prime) || !BN_sub_word(primeMinusOne, 1)
                || !BN_gcd(divisor, primeMinusOne, publicExponent, context))
                return false;
            if (!BN_is_one(divisor))
                continue;
            switch (millerRabin(prime, rounds, context)) {
            case Primality::ProbablyPrime:
                return true;
            case Primality::Unknown:
                return false;
            case Primality::Composite:
                break;
            }
        }
    }
}

// RsaKeyPairs.probablePrime(int bits, byte[] publicExponent): the prime's magnitude, big-endian,
// or null where libcrypto failed or the arguments allow no prime (an even exponent).
jbyteArray JNICALL probablePrime(JNIEnv *env, jclass, jint bits, jbyteArray publicExponentBytes)
{
    if (bits < minimumBits || !publicExponentBytes)
        return nullptr;
    const Context context(BN_CTX_secure_new());
    if (!context)
        return nullptr;
    const ContextFrame frame(context.get());
    BIGNUM *publicExponent = frame.take();
    BIGNUM *prime = frame.take();
    if (!prime)
        return nullptr;
    jbyte *exponentBytes = env->GetByteArrayElements(publicExponentBytes, nullptr);
    if (!exponentBytes)
        return nullptr;
    const bool exponentRead = BN_bin2bn(reinterpret_cast<const unsigned char *>(exponentBytes),
                                        env->GetArrayLength(publicExponentBytes), publicExponent);
    env->ReleaseByteArrayElements(publicExponentBytes, exponentBytes, JNI_ABORT);
    if (!exponentRead || !BN_is_odd(publicExponent) || !findProbablePrime(prime, bits, publicExponent, context.get()))
        return nullptr;

    // Written straight into the Java array, so that no native copy of the prime is left behind.
    const int length = BN_num_bytes(prime);
    jbyteArray primeBytes = env->NewByteArray(length);
    if (!primeBytes)
        return nullptr;
    void *elements = env->GetPrimitiveArrayCritical(primeBytes, nullptr);
    if (!elements)
        return nullptr;
    BN_bn2bin(prime, static_cast<unsigned char *>(elements));
    env->ReleasePrimitiveArrayCritical(primeBytes, elements, 0);
    return primeBytes;
}

}

void registerProbablePrimes(JNIEnv *env)
{
    static const JNINativeMethod search = {const_cast<char *>("probablePrime"), const_cast<char *>("(I[B)[B"),
                                           reinterpret_cast<void *>(&probablePrime)};
    registerNativeMethod(env, "org/pantrelle/host/RsaKeyPairs", search);
}

}
}
