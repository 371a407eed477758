// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backendfixture.h"
#include "keystoreprobe.h"

#include <javacalls.h>
#include <jobrunner.h>
#include <keystoremodes.h>

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>

#include <QtTest>

using namespace Pantrelle;

namespace {

constexpr int nonceSize = 12;
constexpr int tagSize = 16;

// Text of exactly size UTF-8 bytes, with characters of one, two and three bytes.
QString textOfSize(int size)
{
    const QString pattern = QStringLiteral("a\u00e9\u4e2d");
    QString text;
    int bytes = 0;
    for (int i = 0; bytes < size; ++i) {
        const QChar next = pattern.at(i % pattern.size());
        const int length = QString(next).toUtf8().size();
        const QChar fitting = bytes + length <= size ? next : QLatin1Char('a');
        text.append(fitting);
        bytes += QString(fitting).toUtf8().size();
    }
    return text;
}

QByteArray bytesOfSize(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xff);
    return bytes;
}

} // namespace

class TestBackendEnvelope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { addKeyStoreModes(); }
    void init() { fixture.init(); }
    void cleanup() { fixture.cleanup(); }

    void roundTrip_data();
    void roundTrip();
    void envelopeDecryptsIndependently();
    void smallDataInEnvelopeOnRequest_data();
    void smallDataInEnvelopeOnRequest();
    void damagedEnvelope_data();
    void damagedEnvelope();
    void envelopeOfAnotherEntry();
    void dataOverOneMegabyteIsRefused();
    void writeWrapperFailures_data();
    void writeWrapperFailures();
    void readWrapperFailures_data();
    void readWrapperFailures();

private:
    BackendFixture fixture;
};

void TestBackendEnvelope::roundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("asText");

    for (const int size : {245, 246, 4096, 1024 * 1024}) {
        QTest::addRow("%d bytes of text", size) << size << true;
        QTest::addRow("%d binary bytes", size) << size << false;
    }
}

void TestBackendEnvelope::roundTrip()
{
    QFETCH(int, size);
    QFETCH(bool, asText);

    const QByteArray data = asText ? textOfSize(size).toUtf8() : bytesOfSize(size);
    QCOMPARE(data.size(), size);
    const JobResult written = asText ? writeTextEntry(fixture.settings(), "long", "entry", QString::fromUtf8(data))
                                     : writeEntry(fixture.settings(), "long", "entry", data);
    QCOMPARE(written.error, NoError);

    const JobResult read = readEntry(fixture.settings(), "long", "entry");
    QCOMPARE(read.error, NoError);
    QVERIFY(read.data == data);
    if (asText)
        QVERIFY(read.text == QString::fromUtf8(data));
    QCOMPARE(fixture.settings()->value("entry/type").toString(), asText ? QStringLiteral("Text") : QStringLiteral("Binary"));

    // One RSA block holds up to its size less 11 bytes of padding; anything longer is an envelope.
    const int blockSize = KeyStoreProbe::modulusBytes("long/entry");
    QCOMPARE(blockSize, 256);
    const QByteArray payload = fixture.settings()->value("entry/data").toByteArray();
    if (size <= blockSize - 11) {
        QCOMPARE(payload.size(), blockSize);
        QVERIFY(KeyStoreProbe::decryptBlock("long/entry", payload) == data);
    } else {
        QCOMPARE(payload.size(), blockSize + nonceSize + size + tagSize);
    }
}

void TestBackendEnvelope::envelopeDecryptsIndependently()
{
    const QByteArray data = bytesOfSize(4096);
    QCOMPARE(writeEntry(fixture.settings(), "service", "group/entry", data).error, NoError);
    const QByteArray payload = fixture.settings()->value("group/entry/data").toByteArray();
    const int blockSize = KeyStoreProbe::modulusBytes("service/group/entry");

    const QByteArray aesKey = KeyStoreProbe::decryptBlock("service/group/entry", payload.left(blockSize));
    QCOMPARE(aesKey.size(), 32);
    const QByteArray nonce = payload.mid(blockSize, nonceSize);
    const QByteArray sealed = payload.mid(blockSize + nonceSize);
    const auto decrypted = [&](const QByteArray &alias) {
        return JavaCalls::unlessExceptionCleared(JavaCalls::aesGcmDecrypt(aesKey, nonce, alias, sealed));
    };
    QVERIFY(decrypted("service/group/entry") == data);
    // The alias is bound in as additional data.
    QVERIFY(decrypted("service/other").isNull());
    QVERIFY(!fixture.settingsFile().contains(data.left(64)));

    // Key and nonce are fresh for every write.
    QCOMPARE(writeEntry(fixture.settings(), "service", "group/entry", data).error, NoError);
    const QByteArray rewritten = fixture.settings()->value("group/entry/data").toByteArray();
    QVERIFY(rewritten.mid(blockSize, nonceSize) != nonce);
    QVERIFY(KeyStoreProbe::decryptBlock("service/group/entry", rewritten.left(blockSize)) != aesKey);
}

void TestBackendEnvelope::smallDataInEnvelopeOnRequest_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("envelope");

    for (const int size : {0, 1, 16, 245}) {
        QTest::addRow("%d bytes in an envelope", size) << bytesOfSize(size) << true;
        QTest::addRow("%d bytes in one block", size) << bytesOfSize(size) << false;
    }
}

void TestBackendEnvelope::smallDataInEnvelopeOnRequest()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, envelope);

    WritePasswordJob job(QStringLiteral("small"));
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("entry"));
    job.setSettings(fixture.settings());
    job.setBinaryData(data);
    QVERIFY(!job.envelopeForSmallData());
    job.setEnvelopeForSmallData(envelope);
    QCOMPARE(job.envelopeForSmallData(), envelope);
    QCOMPARE(runJob(&job).error, NoError);

    const int blockSize = KeyStoreProbe::modulusBytes("small/entry");
    QByteArray payload = fixture.settings()->value("entry/data").toByteArray();
    QCOMPARE(payload.size(), envelope ? blockSize + nonceSize + data.size() + tagSize : blockSize);
    // Every read takes either form.
    const JobResult read = readEntry(fixture.settings(), "small", "entry");
    QCOMPARE(read.error, NoError);
    QVERIFY(read.data == data);
    if (!envelope)
        return;

    // The tag gives away any damage, however little data the envelope holds.
    payload[payload.size() - 1] = char(payload.at(payload.size() - 1) ^ 0x01);
    fixture.settings()->setValue("entry/data", payload);
    const JobResult damaged = readEntry(fixture.settings(), "small", "entry");
    QCOMPARE(damaged.error, OperationFailed);
    QCOMPARE(damaged.errorString, QStringLiteral("Could not decrypt data"));
}

void TestBackendEnvelope::damagedEnvelope_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("offsetInPart");

    QTest::newRow("wrapped key, first byte") << "key" << 0;
    QTest::newRow("wrapped key, last byte") << "key" << 255;
    QTest::newRow("nonce") << "nonce" << 5;
    QTest::newRow("ciphertext, first byte") << "ciphertext" << 0;
    QTest::newRow("ciphertext, middle") << "ciphertext" << 500;
    QTest::newRow("tag, first byte") << "tag" << 0;
    QTest::newRow("tag, last byte") << "tag" << tagSize - 1;
    QTest::newRow("cut to key, nonce and tag") << "cut" << 0;
    QTest::newRow("one byte short") << "short" << 0;
    QTest::newRow("one byte more") << "more" << 0;
}

void TestBackendEnvelope::damagedEnvelope()
{
    QFETCH(QString, part);
    QFETCH(int, offsetInPart);

    const QByteArray data = bytesOfSize(1000);
    QCOMPARE(writeEntry(fixture.settings(), "damaged", "entry", data).error, NoError);
    QByteArray payload = fixture.settings()->value("entry/data").toByteArray();
    const int blockSize = KeyStoreProbe::modulusBytes("damaged/entry");
    const int tagStart = payload.size() - tagSize;
    const QMap<QString, int> partStart{{"key", 0}, {"nonce", blockSize}, {"ciphertext", blockSize + nonceSize}, {"tag", tagStart}};

    if (partStart.contains(part)) {
        const int offset = partStart.value(part) + offsetInPart;
        payload[offset] = char(payload.at(offset) ^ 0x40);
    } else if (part == "cut") {
        payload = payload.left(blockSize + nonceSize) + payload.right(tagSize);
    } else if (part == "short") {
        payload.chop(1);
    } else {
        payload.append('\0');
    }
    fixture.settings()->setValue("entry/data", payload);

    const JobResult read = readEntry(fixture.settings(), "damaged", "entry");
    QCOMPARE(read.error, OperationFailed);
    QCOMPARE(read.errorString, QStringLiteral("Could not decrypt data"));
    QVERIFY(read.data.isNull());
}

void TestBackendEnvelope::envelopeOfAnotherEntry()
{
    QCOMPARE(writeEntry(fixture.settings(), "copied", "original", bytesOfSize(2000)).error, NoError);
    QCOMPARE(writeEntry(fixture.settings(), "copied", "target", bytesOfSize(3000)).error, NoError);
    fixture.settings()->setValue("target/data", fixture.settings()->value("original/data"));

    const JobResult read = readEntry(fixture.settings(), "copied", "target");
    QCOMPARE(read.error, OperationFailed);
    QCOMPARE(read.errorString, QStringLiteral("Could not decrypt data"));
    QVERIFY(readEntry(fixture.settings(), "copied", "original").data == bytesOfSize(2000));
}

void TestBackendEnvelope::dataOverOneMegabyteIsRefused()
{
    QCOMPARE(writeEntry(fixture.settings(), "huge", "kept", "small").error, NoError);
    const QByteArray settingsBefore = fixture.settingsFile();

    const JobResult refused = writeEntry(fixture.settings(), "huge", "entry", QByteArray(1024 * 1024 + 1, 'h'));
    QCOMPARE(refused.error, OperationFailed);
    QCOMPARE(refused.errorString, QStringLiteral("Data too large: an entry holds at most 1 MB (1048576 bytes)"));
    // Refused before the key store is touched: no key pair is made for it.
    QVERIFY(!KeyStoreProbe::contains("huge/entry"));
    QCOMPARE(fixture.settingsFile(), settingsBefore);
}

static void addWrapperRows(bool reading)
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<int>("size");

    const QByteArray none;
    if (!reading) {
        QTest::newRow("no random source") << QByteArray("<init>") << QByteArray("()V") << QByteArray("java/security/SecureRandom") << 4096;
        QTest::newRow("no random bytes") << QByteArray("nextBytes") << QByteArray("([B)V") << none << 4096;
    }
    QTest::newRow("key not wrapped") << QByteArray("doFinal") << QByteArray("([B)[B") << none << 4096;
    QTest::newRow("no AES key") << QByteArray("<init>") << QByteArray("([BLjava/lang/String;)V") << none << 4096;
    QTest::newRow("no GCM parameters") << QByteArray("<init>") << QByteArray("(I[B)V") << none << 4096;
    QTest::newRow("GCM init fails") << QByteArray("init")
                                    << QByteArray("(ILjava/security/Key;Ljava/security/spec/AlgorithmParameterSpec;)V") << none << 4096;
    QTest::newRow("additional data refused") << QByteArray("updateAAD") << QByteArray("([B)V") << none << 4096;
    QTest::newRow("no modulus") << QByteArray("getModulus") << QByteArray("()Ljava/math/BigInteger;") << none << 4096;
    QTest::newRow("no modulus, one block") << QByteArray("getModulus") << QByteArray("()Ljava/math/BigInteger;") << none << 100;
    QTest::newRow("no bit length") << QByteArray("bitLength") << QByteArray("()I") << none << 4096;
    QTest::newRow("no bit length, one block") << QByteArray("bitLength") << QByteArray("()I") << none << 100;
}

void TestBackendEnvelope::writeWrapperFailures_data()
{
    addWrapperRows(false);
}

void TestBackendEnvelope::writeWrapperFailures()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, className);
    QFETCH(int, size);

    QCOMPARE(writeEntry(fixture.settings(), "wrappers", "entry", "earlier").error, NoError);
    const QByteArray settingsBefore = fixture.settingsFile();

    PantrelleHost::injectException(method.constData(), signature.constData(), PantrelleHost::Repeat::Always,
                                   className.isEmpty() ? nullptr : className.constData());
    const JobResult written = writeEntry(fixture.settings(), "wrappers", "entry", bytesOfSize(size));
    PantrelleHost::resetFaults();

    QCOMPARE(written.error, OperationFailed);
    QCOMPARE(written.errorString, QStringLiteral("Could not encrypt data"));
    QCOMPARE(fixture.settingsFile(), settingsBefore);
    QCOMPARE(readEntry(fixture.settings(), "wrappers", "entry").data, QByteArray("earlier"));
}

void TestBackendEnvelope::readWrapperFailures_data()
{
    addWrapperRows(true);
}

void TestBackendEnvelope::readWrapperFailures()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, className);
    QFETCH(int, size);

    QCOMPARE(writeEntry(fixture.settings(), "wrappers", "entry", bytesOfSize(size)).error, NoError);

    PantrelleHost::injectException(method.constData(), signature.constData(), PantrelleHost::Repeat::Always,
                                   className.isEmpty() ? nullptr : className.constData());
    const JobResult read = readEntry(fixture.settings(), "wrappers", "entry");
    PantrelleHost::resetFaults();

    QCOMPARE(read.error, OperationFailed);
    QCOMPARE(read.errorString, QStringLiteral("Could not decrypt data"));
    QVERIFY(read.data.isNull());
    QVERIFY(readEntry(fixture.settings(), "wrappers", "entry").data == bytesOfSize(size));
}

QTEST_GUILESS_MAIN(TestBackendEnvelope)
#include "tst_backendenvelope.moc"
