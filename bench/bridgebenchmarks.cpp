// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "benchmarkenvironment.h"
#include "benchmarks.h"
#include "comparison.h"

#include "backends/android/jni/javaio_p.h"
#include "backends/android/jni/javautil_p.h"
#include "backends/android/jni/javaxcrypto_p.h"

#include <QtCore/QSettings>


using namespace Pantrelle;

namespace {

// Calls this short are timed by the benchmark library over many iterations, so no clock is read
// per call.
template <typename Call>
void timeEachCall(benchmark::State &state, const char *message, Call call)
{
    for (auto _ : state) {
        if (!call()) {
            state.SkipWithError(message);
            break;
        }
    }
}

void callSettings(benchmark::internal::Benchmark *benchmark)
{
    benchmark->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);
}

// Enough calls that a count's run outweighs the row's preparation.
Comparison bridgeCall(const std::string &row, const std::string &floor)
{
    Comparison comparison{row, floor, 1.3};
    comparison.countIterations = 20000;
    return comparison;
}

// Calendar.getInstance from raw JNI: the class and method looked up once.
struct RawCalendar
{
    RawCalendar()
    {
        jclass localClass = env->FindClass("java/util/Calendar");
        calendarClass = static_cast<jclass>(env->NewGlobalRef(localClass));
        env->DeleteLocalRef(localClass);
        getInstance = env->GetStaticMethodID(calendarClass, "getInstance", "()Ljava/util/Calendar;");
        add = env->GetMethodID(calendarClass, "add", "(II)V");
    }
    ~RawCalendar() { env->DeleteGlobalRef(calendarClass); }

    JniEnvironment env;
    jclass calendarClass;
    jmethodID getInstance;
    jmethodID add;
};

// A call that returns an object and one that returns nothing. Every JNI object wrapper must hold
// an object that outlives the call by a global reference, so the floor of the first makes and
// drops one too.
void registerBridgeCalls()
{
    registerComparison(
        bridgeCall("bridge call, Calendar::getInstance",
                   "the same call through raw JNI with cached IDs + NewGlobalRef and DeleteGlobalRef"),
        [](benchmark::State &state) {
            timeEachCall(state, "Calendar::getInstance failed",
                         [] { return java::util::Calendar::getInstance().isValid(); });
        },
        [](benchmark::State &state) {
            RawCalendar raw;
            JNIEnv *env = RawJni::env(raw.env);
            timeEachCall(state, "Calendar.getInstance failed", [&] {
                jobject calendar = env->CallStaticObjectMethod(raw.calendarClass, raw.getInstance);
                if (!RawJni::clearException(env) || !calendar)
                    return false;
                jobject held = env->NewGlobalRef(calendar);
                env->DeleteLocalRef(calendar);
                if (!held)
                    return false;
                env->DeleteGlobalRef(held);
                return true;
            });
        },
        callSettings);

    // Adding nothing keeps the calendar as it is over millions of calls.
    registerComparison(
        bridgeCall("bridge call, Calendar::add", "the same call through raw JNI with cached IDs"),
        [](benchmark::State &state) {
            const java::util::Calendar calendar = java::util::Calendar::getInstance();
            timeEachCall(state, "Calendar::add failed",
                         [&] { return calendar.add(java::util::Calendar::YEAR, 0); });
        },
        [](benchmark::State &state) {
            RawCalendar raw;
            JNIEnv *env = RawJni::env(raw.env);
            jobject calendar = env->CallStaticObjectMethod(raw.calendarClass, raw.getInstance);
            const jint year = java::util::Calendar::YEAR;
            timeEachCall(state, "Calendar.add failed", [&] {
                env->CallVoidMethod(calendar, raw.add, year, jint(0));
                return RawJni::clearException(env);
            });
            env->DeleteLocalRef(calendar);
        },
        callSettings);
}

// The cipher of an entry, initialised for decryption with its private key, as a read job has it.
javax::crypto::Cipher decryptionCipher(const QString &alias)
{
    const java::security::KeyStore keyStore = java::security::KeyStore::getInstance(QStringLiteral("AndroidKeyStore"));
    if (!keyStore.load(java::security::KeyStore::LoadStoreParameter(nullptr)))
        return javax::crypto::Cipher(nullptr);
    const java::security::KeyStore::PrivateKeyEntry entry(
        keyStore.getEntry(alias, java::security::KeyStore::ProtectionParameter(nullptr)));
    const javax::crypto::Cipher cipher =
        javax::crypto::Cipher::getInstance(QStringLiteral("RSA/ECB/PKCS1Padding"));
    if (!cipher.init(javax::crypto::Cipher::DECRYPT_MODE, entry.getPrivateKey()))
        return javax::crypto::Cipher(nullptr);
    return cipher;
}

// The read job's loop: one Java read() per byte of the plaintext. A stream that reaches its end
// leaves the cipher as init() left it, ready for the next run.
QByteArray readLoop(const javax::crypto::Cipher &cipher, const QByteArray &ciphertext)
{
    const javax::crypto::CipherInputStream stream(java::io::ByteArrayInputStream(ciphertext), cipher);
    QByteArray plaintext("");
    bool ok = true;
    for (int byte = stream.read(&ok); byte != -1; byte = stream.read(&ok))
        plaintext.append(char(byte));
    return ok ? plaintext : QByteArray();
}

bool registerReadLoop()
{
    constexpr int size = 245;
    const QString service = QStringLiteral("read");
    const QString key = QStringLiteral("payload-%1").arg(size);
    const QByteArray ciphertext = QSettings(service, QString()).value(key + QLatin1String("/data")).toByteArray();
    const javax::crypto::Cipher cipher = decryptionCipher(aliasOf(service, key));
    if (!cipher.isValid() || readLoop(cipher, ciphertext) != payload(size)) {
        qCritical("cannot prepare the read loop of %d bytes", size);
        return false;
    }
    registerComparison(
        {"read loop, 245 B", "one Java doFinal of the same ciphertext through raw JNI", 0},
        [=](benchmark::State &state) {
            for (auto _ : state) {
                if (!timeIteration(state, "the read loop failed",
                                   [&] { return readLoop(cipher, ciphertext).size() == size; }))
                    break;
            }
        },
        [=](benchmark::State &state) {
            JniEnvironment environment;
            JNIEnv *env = RawJni::env(environment);
            jclass cipherClass = env->GetObjectClass(cipher.object());
            jmethodID doFinal = env->GetMethodID(cipherClass, "doFinal", "([B)[B");
            env->DeleteLocalRef(cipherClass);
            for (auto _ : state) {
                const bool goOn = timeIteration(state, "doFinal failed", [&] {
                    jbyteArray input = RawJni::newByteArray(env, ciphertext);
                    auto output = static_cast<jbyteArray>(env->CallObjectMethod(cipher.object(), doFinal, input));
                    env->DeleteLocalRef(input);
                    return RawJni::takeBytes(env, output).size() == size;
                });
                if (!goOn)
                    break;
            }
        },
        manuallyTimed);
    return true;
}

}

bool registerBridgeBenchmarks()
{
    registerBridgeCalls();
    return registerReadLoop();
}
