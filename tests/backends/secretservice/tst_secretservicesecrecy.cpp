// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "clientrunner.h"
#include "privatekeyring.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtDBus/QDBusMessage>
#include <QtTest/QtTest>

using Pantrelle::SecretServiceClient;
using Pantrelle::SecretServiceResult;
using Pantrelle::SecretServiceTimeouts;

namespace {

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

// What crosses the bus: the session the client negotiates, and a capture of the bus traffic of
// a write and a read, which must hold no copy of the secret.
class TestSecretServiceSecrecy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void negotiatedAlgorithm_data();
    void negotiatedAlgorithm();
    void captureHoldsNoSecret_data();
    void captureHoldsNoSecret();
    void everySessionAgreesOnItsKey();

private:
    PrivateKeyring keyring;
};

void TestSecretServiceSecrecy::initTestCase()
{
    QVERIFY2(keyring.startBus(), qPrintable(keyring.errorString()));
    QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
}

void TestSecretServiceSecrecy::negotiatedAlgorithm_data()
{
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QString>("algorithm");
    QTest::newRow("encrypted") << true << "dh-ietf1024-sha256-aes128-cbc-pkcs7";
    QTest::newRow("plain asked for") << false << "plain";
}

void TestSecretServiceSecrecy::negotiatedAlgorithm()
{
    QFETCH(bool, encrypted);
    QFETCH(QString, algorithm);

    SecretServiceClient client(keyring.connection(), SecretServiceTimeouts(), encrypted);
    QCOMPARE(client.sessionAlgorithm(), QString());
    const ClientOutcome outcome = runToEnd([&](SecretServiceClient::Callback done) {
        client.store(QStringLiteral("secrecy"), QStringLiteral("algorithm"), "value", false, done);
    });
    QCOMPARE(outcome.reply.result, SecretServiceResult::Success);
    QCOMPARE(client.sessionAlgorithm(), algorithm);
}

void TestSecretServiceSecrecy::captureHoldsNoSecret_data()
{
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("secretSeen");
    QTest::newRow("encrypted session") << true << false;
    // Shows that the capture would see a secret that crossed the bus as it is.
    QTest::newRow("plain session") << false << true;
}

// A capture of the bus (dbus-monitor, as any process of the user can make it) of a store and a
// lookup holds the secret only when the session is plain.
void TestSecretServiceSecrecy::captureHoldsNoSecret()
{
    QFETCH(bool, encrypted);
    QFETCH(bool, secretSeen);

    QTemporaryDir directory;
    const QString capturePath = directory.filePath(QStringLiteral("bus.pcap"));
    QProcess monitor;
    monitor.setStandardOutputFile(capturePath);
    monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--pcap"), QStringLiteral("--address"), keyring.busAddress()});
    QVERIFY(monitor.waitForStarted());
    QVERIFY2(keyring.markCapture(capturePath, "pantrelle-capture-started"), "dbus-monitor captured nothing");

    const QByteArray secret = "pantrelle-" + randomBytes(48).toHex();
    SecretServiceClient client(keyring.connection(), SecretServiceTimeouts(), encrypted);
    const ClientOutcome stored = runToEnd([&](SecretServiceClient::Callback done) {
        client.store(QStringLiteral("secrecy"), QStringLiteral("captured"), secret, true, done);
    });
    QCOMPARE(stored.reply.result, SecretServiceResult::Success);
    const ClientOutcome read = runToEnd([&](SecretServiceClient::Callback done) {
        client.lookup(QStringLiteral("secrecy"), QStringLiteral("captured"), done);
    });
    QCOMPARE(read.reply.secret, secret);
    QVERIFY2(keyring.markCapture(capturePath, "pantrelle-capture-ended"), "dbus-monitor stopped capturing");
    monitor.kill();
    monitor.waitForFinished();

    QFile capture(capturePath);
    QVERIFY(capture.open(QIODevice::ReadOnly));
    const QByteArray captured = capture.readAll();
    QVERIFY(captured.contains("CreateItem") || captured.contains("SetSecret"));
    QCOMPARE(captured.contains(secret), secretSeen);
}

// Each session's key comes from its own Diffie-Hellman exchange; about one shared value in 256
// has a leading zero byte, which a wrong encoding of the shared value would make the two sides
// digest differently. Over a thousand sessions every read still decrypts to the stored bytes.
void TestSecretServiceSecrecy::everySessionAgreesOnItsKey()
{
    const QByteArray secret = randomBytes(40);
    {
        SecretServiceClient writer(keyring.connection(), SecretServiceTimeouts());
        const ClientOutcome stored = runToEnd([&](SecretServiceClient::Callback done) {
            writer.store(QStringLiteral("secrecy"), QStringLiteral("sessions"), secret, true, done);
        });
        QCOMPARE(stored.reply.result, SecretServiceResult::Success);
    }
    for (int session = 0; session < 1000; ++session) {
        SecretServiceClient client(keyring.connection(), SecretServiceTimeouts());
        const ClientOutcome read = runToEnd([&](SecretServiceClient::Callback done) {
            client.lookup(QStringLiteral("secrecy"), QStringLiteral("sessions"), done);
        });
        QVERIFY2(read.reply.result == SecretServiceResult::Success, qPrintable(read.reply.errorString));
        QCOMPARE(read.reply.secret, secret);
    }
}

QTEST_GUILESS_MAIN(TestSecretServiceSecrecy)
#include "tst_secretservicesecrecy.moc"
