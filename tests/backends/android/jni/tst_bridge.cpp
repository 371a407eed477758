// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/androidcontent_p.h"
#include "backends/android/jni/androidsecurity_p.h"
#include "backends/android/jni/javaio_p.h"
#include "backends/android/jni/javalang_p.h"
#include "backends/android/jni/javamath_p.h"
#include "backends/android/jni/javasecurity_p.h"
#include "backends/android/jni/javautil_p.h"
#include "backends/android/jni/javaxcrypto_p.h"
#include "backends/android/jni/javaxsecurity_p.h"

#include <pantrellehost/hostplatform.h>

#include <javacalls.h>
#include <jniapi.h>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Pantrelle;
using java::io::ByteArrayInputStream;
using java::io::ByteArrayOutputStream;
using java::security::KeyPairGenerator;
using java::security::KeyStore;
using javax::crypto::Cipher;
using JavaCalls::exceptionPending;

// Runs one bridge operation and tells whether it gave the failure result of its kind.
using FailingOperation = std::function<bool()>;
Q_DECLARE_METATYPE(FailingOperation)

namespace {

const char keyStoreType[] = "AndroidKeyStore";
const QString presentAlias = QStringLiteral("bridge/present");
const QString rsaTransformation = QStringLiteral("RSA/ECB/PKCS1Padding");

int javaStaticInt(const char *className, const char *fieldName)
{
    JniEnvironment env;
    const jclass clazz = env->FindClass(className);
    const jint value = env->GetStaticIntField(clazz, env->GetStaticFieldID(clazz, fieldName, "I"));
    env->DeleteLocalRef(clazz);
    return value;
}

KeyStore loadedKeyStore()
{
    const KeyStore store = KeyStore::getInstance(QString::fromLatin1(keyStoreType));
    return store.load(KeyStore::LoadStoreParameter(nullptr)) ? store : KeyStore(nullptr);
}

bool generateKeyPair(const QString &alias)
{
    const java::util::Calendar start = java::util::Calendar::getInstance();
    const java::util::Calendar end = java::util::Calendar::getInstance();
    end.add(java::util::Calendar::YEAR, 99);
    const android::security::KeyPairGeneratorSpec parameters =
            android::security::KeyPairGeneratorSpec::Builder(android::content::Context(jni::currentActivity()))
                    .setAlias(alias)
                    .setSubject(javax::security::auth::x500::X500Principal(QStringLiteral("CN=Bridge, O=Test")))
                    .setSerialNumber(java::math::BigInteger::ONE)
                    .setStartDate(start.getTime())
                    .setEndDate(end.getTime())
                    .build();
    const KeyPairGenerator generator = KeyPairGenerator::getInstance(QStringLiteral("RSA"),
                                                                     QString::fromLatin1(keyStoreType));
    return generator.initialize(parameters) && generator.generateKeyPair().isValid();
}

KeyStore::PrivateKeyEntry entryOf(const QString &alias)
{
    return loadedKeyStore().getEntry(alias, KeyStore::ProtectionParameter(nullptr));
}

QByteArray encrypt(const java::security::Key &key, const QByteArray &plainText)
{
    const Cipher cipher = Cipher::getInstance(rsaTransformation);
    if (!cipher.init(Cipher::ENCRYPT_MODE, key))
        return QByteArray();
    const ByteArrayOutputStream cipherText;
    const javax::crypto::CipherOutputStream output(cipherText, cipher);
    if (!output.write(plainText) || !output.close())
        return QByteArray();
    return cipherText.toByteArray();
}

// The bytes read up to the end of the stream; ok tells whether the last read failed.
QByteArray readAll(const java::io::InputStream &input, bool *ok)
{
    QByteArray bytes;
    for (int byte = input.read(ok); byte != -1; byte = input.read(ok))
        bytes.append(char(byte));
    return bytes;
}

QByteArray decrypt(const java::security::Key &key, const QByteArray &cipherText, bool *ok)
{
    const Cipher cipher = Cipher::getInstance(rsaTransformation);
    *ok = cipher.init(Cipher::DECRYPT_MODE, key);
    if (!*ok)
        return QByteArray();
    return readAll(javax::crypto::CipherInputStream(ByteArrayInputStream(cipherText), cipher), ok);
}

} // namespace

class TestBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void exceptionTest();
    void failureResults_data();
    void failureResults();
    void callsOnInvalidWrappers();
    void javaNullGivesInvalidWrapper();
    void invalidWrapperReachesJavaAsNull();
    void convertedWrapperSharesObject();
    void constantsAreTheJdkValues();

    void byteArraysRoundTrip_data();
    void byteArraysRoundTrip();
    void toByteArrayIsIndependentCopy();
    void readTellsEndFromFailure();

    void keyPairGeneratorTakesAlgorithmThenProvider();
    void calendarAddTakesFieldThenAmount();
    void encryptThenDecryptWithKeyStoreKeys();
    void decryptionWithWrongKeyFailsTheRead();
    void wrappersReleaseTheirReferences();

    void secureRandomBytes();
    void aesGcmRoundTrip();
    void aesGcmRejectsTampering_data();
    void aesGcmRejectsTampering();

private:
    QTemporaryDir keyStoreDirectory;
};

void TestBridge::initTestCase()
{
    QVERIFY(keyStoreDirectory.isValid());
    PantrelleHost::setKeyStoreLocation(keyStoreDirectory.path());
    QVERIFY(generateKeyPair(presentAlias));
}

void TestBridge::cleanup()
{
    PantrelleHost::resetFaults();
    QVERIFY(!exceptionPending());
}

void TestBridge::cleanupTestCase()
{
    // The exit-time check fails the run as well; this names the cause in the test log.
    QVERIFY2(!PantrelleHost::vmOutput().contains(QLatin1String("WARNING")), qPrintable(PantrelleHost::vmOutput()));
    QCOMPARE(PantrelleHost::lookupFailureCount(), 0);
}

void TestBridge::exceptionTest()
{
    QVERIFY(java::lang::Object::handleExceptions());

    JNIEnv *const env = jni::threadEnvironment();
    const jclass clazz = env->FindClass("java/lang/IllegalStateException");
    QCOMPARE(env->ThrowNew(clazz, "thrown by the test"), 0);
    env->DeleteLocalRef(clazz);
    QVERIFY(exceptionPending());
    QVERIFY(!java::lang::Object::handleExceptions());
    QVERIFY(!exceptionPending());
    QVERIFY(java::lang::Object::handleExceptions());
}

void TestBridge::failureResults_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<FailingOperation>("operation");

    const QByteArray anyClass;
    QTest::newRow("object call, static")
            << QByteArray("getInstance") << QByteArray("(Ljava/lang/String;)Ljava/security/KeyStore;")
            << QByteArray("java/security/KeyStore")
            << FailingOperation([] { return !KeyStore::getInstance(QString::fromLatin1(keyStoreType)).isValid(); });
    QTest::newRow("object call") << QByteArray("getTime") << QByteArray("()Ljava/util/Date;") << anyClass
                                 << FailingOperation([] {
                                        return !java::util::Calendar::getInstance().getTime().isValid();
                                    });
    QTest::newRow("void call") << QByteArray("add") << QByteArray("(II)V") << anyClass
                               << FailingOperation([] {
                                      return !java::util::Calendar::getInstance().add(java::util::Calendar::YEAR, 1);
                                  });
    QTest::newRow("void call, formed descriptor")
            << QByteArray("close") << QByteArray("()V") << anyClass
            << FailingOperation([] { return !ByteArrayOutputStream().close(); });
    QTest::newRow("void call with bytes") << QByteArray("write") << QByteArray("([B)V") << anyClass
                                          << FailingOperation([] {
                                                 return !ByteArrayOutputStream().write(QByteArrayLiteral("abc"));
                                             });
    // The alias exists, so only a failure can make the result false.
    QTest::newRow("boolean call") << QByteArray("containsAlias") << QByteArray("(Ljava/lang/String;)Z") << anyClass
                                  << FailingOperation([] { return !loadedKeyStore().containsAlias(presentAlias); });
    QTest::newRow("int call, read") << QByteArray("read") << QByteArray("()I") << anyClass
                                    << FailingOperation([] {
                                           return ByteArrayInputStream(QByteArrayLiteral("x")).read() == -1;
                                       });
    QTest::newRow("int call, bitLength") << QByteArray("bitLength") << QByteArray("()I") << anyClass
                                         << FailingOperation([] {
                                                return java::math::BigInteger::ONE.bitLength() == -1;
                                            });
    QTest::newRow("creating constructor, no arguments")
            << QByteArray("<init>") << QByteArray("()V") << QByteArray("java/io/ByteArrayOutputStream")
            << FailingOperation([] { return !ByteArrayOutputStream().isValid(); });
    QTest::newRow("creating constructor, string")
            << QByteArray("<init>") << QByteArray("(Ljava/lang/String;)V")
            << QByteArray("javax/security/auth/x500/X500Principal")
            << FailingOperation([] {
                   return !javax::security::auth::x500::X500Principal(QStringLiteral("CN=Failing")).isValid();
               });
    QTest::newRow("creating constructor, bytes")
            << QByteArray("<init>") << QByteArray("([B)V") << QByteArray("java/io/ByteArrayInputStream")
            << FailingOperation([] { return !ByteArrayInputStream(QByteArrayLiteral("abc")).isValid(); });
    QTest::newRow("creating constructor, secret key")
            << QByteArray("<init>") << QByteArray("([BLjava/lang/String;)V")
            << QByteArray("javax/crypto/spec/SecretKeySpec") << FailingOperation([] {
                   return !javax::crypto::spec::SecretKeySpec(QByteArray(16, 'k'), QStringLiteral("AES")).isValid();
               });
    QTest::newRow("creating constructor, GCM parameters")
            << QByteArray("<init>") << QByteArray("(I[B)V") << QByteArray("javax/crypto/spec/GCMParameterSpec")
            << FailingOperation([] {
                   return !javax::crypto::spec::GCMParameterSpec(128, QByteArray(12, 'n')).isValid();
               });
    QTest::newRow("byte-array call, toByteArray") << QByteArray("toByteArray") << QByteArray("()[B") << anyClass
                                                  << FailingOperation([] {
                                                         const ByteArrayOutputStream stream;
                                                         stream.write(QByteArrayLiteral("abc"));
                                                         return stream.toByteArray().isNull();
                                                     });
    QTest::newRow("byte-array call, nextBytes")
            << QByteArray("nextBytes") << QByteArray("([B)V") << anyClass
            << FailingOperation([] { return java::security::SecureRandom().nextBytes(8).isNull(); });
    QTest::newRow("byte-array call, doFinal")
            << QByteArray("doFinal") << QByteArray("([B)[B") << anyClass << FailingOperation([] {
                   const Cipher cipher = Cipher::getInstance(QStringLiteral("AES/GCM/NoPadding"));
                   cipher.init(Cipher::ENCRYPT_MODE,
                               javax::crypto::spec::SecretKeySpec(java::security::SecureRandom().nextBytes(16),
                                                                  QStringLiteral("AES")),
                               javax::crypto::spec::GCMParameterSpec(128, java::security::SecureRandom().nextBytes(12)));
                   return cipher.doFinal(QByteArrayLiteral("plain")).isNull();
               });
}

void TestBridge::failureResults()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, className);
    QFETCH(FailingOperation, operation);

    {
        const PantrelleHost::ScopedException failure(method.constData(), signature.constData(),
                                                     PantrelleHost::Repeat::Once,
                                                     className.isEmpty() ? nullptr : className.constData());
        QVERIFY(operation());
        QVERIFY(!exceptionPending());
    }
    // The exception was cleared, not merely hidden: the same calls succeed again.
    QVERIFY(!operation());
    QVERIFY(!exceptionPending());
}

void TestBridge::callsOnInvalidWrappers()
{
    // A wrapper whose construction failed is used without a test by the write job; its
    // operations fail like thrown calls and leave nothing pending.
    QVERIFY(!java::io::OutputStream(nullptr).write(QByteArrayLiteral("abc")));
    QVERIFY(!exceptionPending());
    QCOMPARE(java::io::InputStream(nullptr).read(), -1);
    QVERIFY(!KeyStore(nullptr).containsAlias(presentAlias));
    QVERIFY(!KeyStore(nullptr).getEntry(presentAlias, KeyStore::ProtectionParameter(nullptr)).isValid());
    QVERIFY(ByteArrayOutputStream(nullptr).toByteArray().isNull());
    QVERIFY(!exceptionPending());
}

void TestBridge::javaNullGivesInvalidWrapper()
{
    const KeyStore store = loadedKeyStore();
    QVERIFY(store.isValid());
    const KeyStore::Entry missing = store.getEntry(QStringLiteral("bridge/missing"), KeyStore::ProtectionParameter(nullptr));
    QVERIFY(!missing.isValid());
    QVERIFY(!exceptionPending());
    // No exception was described and cleared, so the store still answers.
    QVERIFY(store.containsAlias(presentAlias));
}

void TestBridge::invalidWrapperReachesJavaAsNull()
{
    // Java takes a null LoadStoreParameter as "start an empty store"; any object would be asked
    // for its protection parameter instead.
    const KeyStore store = KeyStore::getInstance(QStringLiteral("PKCS12"));
    QVERIFY(store.isValid());
    const KeyStore::LoadStoreParameter none(nullptr);
    QVERIFY(!none.isValid());
    QVERIFY(store.load(none));
    QVERIFY(!store.containsAlias(presentAlias));

    // A null protection parameter is how the read job fetches its entry.
    QVERIFY(entryOf(presentAlias).isValid());
}

void TestBridge::convertedWrapperSharesObject()
{
    KeyStore::PrivateKeyEntry converted(nullptr);
    {
        const KeyStore::Entry entry =
                loadedKeyStore().getEntry(presentAlias, KeyStore::ProtectionParameter(nullptr));
        QVERIFY(entry.isValid());
        converted = KeyStore::PrivateKeyEntry(entry);
        QVERIFY(converted == entry);
        JniEnvironment env;
        QVERIFY(env->IsSameObject(converted.object(), entry.object()));
    }
    // The conversion outlives the wrapper it came from.
    QVERIFY(converted.isValid());
    QVERIFY(converted.getPrivateKey().isValid());
}

void TestBridge::constantsAreTheJdkValues()
{
    QCOMPARE(java::util::Calendar::YEAR, javaStaticInt("java/util/Calendar", "YEAR"));
    QCOMPARE(Cipher::ENCRYPT_MODE, javaStaticInt("javax/crypto/Cipher", "ENCRYPT_MODE"));
    QCOMPARE(Cipher::DECRYPT_MODE, javaStaticInt("javax/crypto/Cipher", "DECRYPT_MODE"));
    QVERIFY(Cipher::ENCRYPT_MODE != Cipher::DECRYPT_MODE);

    QVERIFY(java::math::BigInteger::ONE.isValid());
    JniEnvironment env;
    const jclass clazz = env->FindClass("java/math/BigInteger");
    const jobject one =
            env->GetStaticObjectField(clazz, env->GetStaticFieldID(clazz, "ONE", "Ljava/math/BigInteger;"));
    QVERIFY(env->IsSameObject(one, java::math::BigInteger::ONE.object()));
    env->DeleteLocalRef(one);
    env->DeleteLocalRef(clazz);
}

void TestBridge::byteArraysRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("null") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("zero bytes") << QByteArray(3, '\0');
    QTest::newRow("zeros inside") << QByteArray("a\0b\0", 4);
    QTest::newRow("0xFF") << QByteArray(1, '\xff');
    QByteArray everyValue;
    for (int value = 0; value < 256; ++value)
        everyValue.append(char(value));
    QTest::newRow("every byte value") << everyValue;
}

void TestBridge::byteArraysRoundTrip()
{
    QFETCH(QByteArray, bytes);

    const ByteArrayOutputStream output;
    QVERIFY(output.write(bytes));
    // Java sees exactly size() bytes: nothing is added and nothing stops at a zero.
    QCOMPARE(intCallResult(jni::callMethod<jint>(output, "size")), bytes.size());
    const QByteArray copied = output.toByteArray();
    QVERIFY(!copied.isNull());
    QCOMPARE(copied, bytes);

    const ByteArrayInputStream input(bytes);
    QVERIFY(input.isValid());
    for (int i = 0; i < bytes.size(); ++i)
        QCOMPARE(input.read(), int(quint8(bytes.at(i))));
    QCOMPARE(input.read(), -1);
    QVERIFY(!exceptionPending());
}

void TestBridge::toByteArrayIsIndependentCopy()
{
    const ByteArrayOutputStream output;
    QVERIFY(output.write(QByteArrayLiteral("abc")));
    const QByteArray first = output.toByteArray();
    QVERIFY(output.write(QByteArrayLiteral("def")));
    QCOMPARE(first, QByteArrayLiteral("abc"));
    QCOMPARE(output.toByteArray(), QByteArrayLiteral("abcdef"));
}

void TestBridge::readTellsEndFromFailure()
{
    const ByteArrayInputStream input(QByteArrayLiteral("xy"));
    bool ok = false;
    QCOMPARE(input.read(&ok), int('x'));
    QVERIFY(ok);
    {
        const PantrelleHost::ScopedException failure("read", "()I");
        QCOMPARE(input.read(&ok), -1);
        QVERIFY(!ok);
    }
    // The failed read consumed nothing; the stream goes on to its end.
    QCOMPARE(input.read(&ok), int('y'));
    QVERIFY(ok);
    QCOMPARE(input.read(&ok), -1);
    QVERIFY(ok);
}

void TestBridge::keyPairGeneratorTakesAlgorithmThenProvider()
{
    QVERIFY(KeyPairGenerator::getInstance(QStringLiteral("RSA"), QString::fromLatin1(keyStoreType)).isValid());
    QVERIFY(!KeyPairGenerator::getInstance(QString::fromLatin1(keyStoreType), QStringLiteral("RSA")).isValid());
    QVERIFY(!exceptionPending());
}

void TestBridge::calendarAddTakesFieldThenAmount()
{
    const java::util::Calendar calendar = java::util::Calendar::getInstance();
    const auto year = [&calendar] {
        return intCallResult(jni::callMethod<jint>(calendar, "get", "(I)I", jint(java::util::Calendar::YEAR)));
    };
    const int before = year();
    // Taken the other way round, 40 is no calendar field and Java throws.
    QVERIFY(calendar.add(java::util::Calendar::YEAR, 40));
    QCOMPARE(year(), before + 40);
}

void TestBridge::encryptThenDecryptWithKeyStoreKeys()
{
    const QString alias = QStringLiteral("bridge/roundtrip");
    const KeyStore store = loadedKeyStore();
    QVERIFY(store.isValid());
    QVERIFY(!store.containsAlias(alias));
    QVERIFY(generateKeyPair(alias));
    QVERIFY(store.containsAlias(alias));

    const KeyStore::PrivateKeyEntry entry = entryOf(alias);
    QVERIFY(entry.isValid());
    const java::security::PublicKey publicKey = entry.getCertificate().getPublicKey();
    QVERIFY(publicKey.isValid());
    QCOMPARE(java::security::interfaces::RSAKey(publicKey).getModulus().bitLength(), 2048);

    const QByteArray plainText("secret\0\xff bytes", 14);
    const QByteArray cipherText = encrypt(publicKey, plainText);
    QCOMPARE(cipherText.size(), 2048 / 8);
    QVERIFY(!cipherText.contains(plainText));

    bool ok = false;
    QCOMPARE(decrypt(entry.getPrivateKey(), cipherText, &ok), plainText);
    QVERIFY(ok);

    QVERIFY(store.deleteEntry(alias));
    QVERIFY(!store.containsAlias(alias));
    QVERIFY(!entryOf(alias).isValid());
}

void TestBridge::decryptionWithWrongKeyFailsTheRead()
{
    const QString otherAlias = QStringLiteral("bridge/other");
    QVERIFY(generateKeyPair(otherAlias));
    const QByteArray cipherText =
            encrypt(entryOf(presentAlias).getCertificate().getPublicKey(), QByteArrayLiteral("for present only"));
    QVERIFY(!cipherText.isEmpty());

    bool ok = true;
    decrypt(entryOf(otherAlias).getPrivateKey(), cipherText, &ok);
    QVERIFY(!ok);
    QVERIFY(!exceptionPending());
    QVERIFY(loadedKeyStore().deleteEntry(otherAlias));
}

void TestBridge::wrappersReleaseTheirReferences()
{
    const auto useWrappers = [] {
        const KeyStore::PrivateKeyEntry entry = entryOf(presentAlias);
        bool ok = false;
        decrypt(entry.getPrivateKey(), encrypt(entry.getCertificate().getPublicKey(), QByteArrayLiteral("x")), &ok);
        return ok;
    };
    // The first run fills the host's class and member caches.
    QVERIFY(useWrappers());
    const int held = PantrelleHost::globalReferenceCount();
    QVERIFY(useWrappers());
    QCOMPARE(PantrelleHost::globalReferenceCount(), held);
}

void TestBridge::secureRandomBytes()
{
    const java::security::SecureRandom random;
    QVERIFY(random.isValid());
    const QByteArray first = random.nextBytes(32);
    const QByteArray second = random.nextBytes(32);
    QCOMPARE(first.size(), 32);
    QCOMPARE(second.size(), 32);
    QVERIFY(first != second);
    QVERIFY(first != QByteArray(32, '\0'));
    const QByteArray none = random.nextBytes(0);
    QVERIFY(!none.isNull());
    QVERIFY(none.isEmpty());
    // The VM cannot make the array: its exception is reported, and no JNI call runs with it
    // pending (the JNI checker would fail the process).
    QVERIFY(random.nextBytes(-1).isNull());
    QVERIFY(!exceptionPending());
}

namespace {

struct GcmParts
{
    QByteArray key;
    QByteArray nonce;
    QByteArray additionalData;
};

QByteArray aesGcm(int mode, const GcmParts &parts, const QByteArray &input)
{
    const Cipher cipher = Cipher::getInstance(QStringLiteral("AES/GCM/NoPadding"));
    if (!cipher.init(mode, javax::crypto::spec::SecretKeySpec(parts.key, QStringLiteral("AES")),
                     javax::crypto::spec::GCMParameterSpec(128, parts.nonce))
        || !cipher.updateAAD(parts.additionalData))
        return QByteArray();
    return cipher.doFinal(input);
}

GcmParts freshGcmParts()
{
    const java::security::SecureRandom random;
    return {random.nextBytes(32), random.nextBytes(12), QByteArrayLiteral("service/key")};
}

} // namespace

void TestBridge::aesGcmRoundTrip()
{
    const GcmParts parts = freshGcmParts();
    const QByteArray plainText = QByteArray(5000, '\0') + QByteArrayLiteral("a long secret");
    const QByteArray sealed = aesGcm(Cipher::ENCRYPT_MODE, parts, plainText);
    // The 128-bit tag follows the ciphertext.
    QCOMPARE(sealed.size(), plainText.size() + 16);
    QVERIFY(!sealed.contains(QByteArrayLiteral("a long secret")));
    QCOMPARE(aesGcm(Cipher::DECRYPT_MODE, parts, sealed), plainText);
}

void TestBridge::aesGcmRejectsTampering_data()
{
    // The sealed form of "secret" is 6 bytes of ciphertext and a 16-byte tag; -1 flips nothing.
    QTest::addColumn<int>("flippedByte");
    QTest::addColumn<QByteArray>("additionalDataSuffix");
    QTest::newRow("ciphertext byte") << 0 << QByteArray();
    QTest::newRow("tag byte") << 21 << QByteArray();
    QTest::newRow("additional data") << -1 << QByteArray("x");
}

void TestBridge::aesGcmRejectsTampering()
{
    QFETCH(int, flippedByte);
    QFETCH(QByteArray, additionalDataSuffix);

    GcmParts parts = freshGcmParts();
    QByteArray sealed = aesGcm(Cipher::ENCRYPT_MODE, parts, QByteArrayLiteral("secret"));
    QCOMPARE(sealed.size(), 22);
    parts.additionalData += additionalDataSuffix;
    if (flippedByte >= 0)
        sealed[flippedByte] = char(sealed.at(flippedByte) ^ 0x01);

    QVERIFY(aesGcm(Cipher::DECRYPT_MODE, parts, sealed).isNull());
    QVERIFY(!exceptionPending());
}

QTEST_GUILESS_MAIN(TestBridge)
#include "tst_bridge.moc"
