// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "clientrunner.h"
#include "privatekeyring.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QtTest/QtTest>

#include <memory>

using Pantrelle::SecretServiceClient;
using Pantrelle::SecretServiceResult;

// Entries written and read through the client in a real gnome-keyring, and the same items as
// secret-tool, an independent client, sees and writes them.
class TestSecretServiceEntries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void roundTrip_data();
    void roundTrip();
    void secretToolReadsOurItem_data();
    void secretToolReadsOurItem();
    void readsAndReplacesSecretToolItem();
    void listAndClearAgreeWithSecretTool();
    void unrepresentableNamesFail_data();
    void unrepresentableNamesFail();
    void worksOnAnotherThread();

private:
    ClientOutcome store(const QString &service, const QString &key, const QByteArray &secret, bool isBinary);
    ClientOutcome lookup(const QString &service, const QString &key);

    PrivateKeyring keyring;
    std::unique_ptr<SecretServiceClient> client;
};

void TestSecretServiceEntries::initTestCase()
{
    QVERIFY2(keyring.startBus(), qPrintable(keyring.errorString()));
    QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
}

void TestSecretServiceEntries::init()
{
    client = std::make_unique<SecretServiceClient>(keyring.connection(), Pantrelle::SecretServiceTimeouts());
}

ClientOutcome TestSecretServiceEntries::store(const QString &service, const QString &key, const QByteArray &secret,
                                              bool isBinary)
{
    return runToEnd([&](SecretServiceClient::Callback done) { client->store(service, key, secret, isBinary, done); });
}

ClientOutcome TestSecretServiceEntries::lookup(const QString &service, const QString &key)
{
    return runToEnd([&](SecretServiceClient::Callback done) { client->lookup(service, key, done); });
}

static QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

void TestSecretServiceEntries::roundTrip_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<bool>("isBinary");
    QTest::newRow("text") << "mail" << "alice" << QByteArray("hunter2") << false;
    QTest::newRow("binary with zero bytes") << "mail" << "token" << QByteArray("\0\x01\xff\0", 4) << true;
    QTest::newRow("empty text") << "mail" << "empty text" << QByteArray("") << false;
    QTest::newRow("empty binary") << "mail" << "empty binary" << QByteArray("") << true;
    QTest::newRow("1 MB binary") << "big" << "blob" << randomBytes(1024 * 1024) << true;
    QTest::newRow("slashes") << "a/b/" << "/c/d" << QByteArray("slashes") << false;
    QTest::newRow("unicode") << QString::fromUtf8("s\xc3\xa9rvice \xf0\x9f\x94\x91") << QString::fromUtf8("\xe9\x8d\xb5")
                             << QByteArray("\xc3\xa4\xc3\xb6", 4) << false;
    QTest::newRow("spaces, = and newlines") << " a = b " << "k=v\nline two\r\n" << QByteArray("x\ny") << false;
}

// What is stored reads back with its bytes and mode, a second store replaces it, and a removed
// entry is gone.
void TestSecretServiceEntries::roundTrip()
{
    QFETCH(QString, service);
    QFETCH(QString, key);
    QFETCH(QByteArray, secret);
    QFETCH(bool, isBinary);

    const ClientOutcome stored = store(service, key, secret, isBinary);
    QCOMPARE(stored.reply.result, SecretServiceResult::Success);
    QCOMPARE(stored.callbacks, 1);
    const ClientOutcome read = lookup(service, key);
    QCOMPARE(read.reply.result, SecretServiceResult::Success);
    QCOMPARE(read.reply.secret, secret);
    QCOMPARE(read.reply.isBinary, isBinary);

    const QByteArray replacement = secret + QByteArray("+");
    QCOMPARE(store(service, key, replacement, !isBinary).reply.result, SecretServiceResult::Success);
    const ClientOutcome reread = lookup(service, key);
    QCOMPARE(reread.reply.secret, replacement);
    QCOMPARE(reread.reply.isBinary, !isBinary);

    const ClientOutcome removed
        = runToEnd([&](SecretServiceClient::Callback done) { client->remove(service, key, done); });
    QCOMPARE(removed.reply.result, SecretServiceResult::Success);
    QCOMPARE(lookup(service, key).reply.result, SecretServiceResult::NotFound);
    const ClientOutcome removedAgain
        = runToEnd([&](SecretServiceClient::Callback done) { client->remove(service, key, done); });
    QCOMPARE(removedAgain.reply.result, SecretServiceResult::NotFound);
}

void TestSecretServiceEntries::secretToolReadsOurItem_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("secret");
    QTest::newRow("plain names") << "shop" << "bob" << QByteArray("s3cret");
    QTest::newRow("odd names") << QString::fromUtf8("\xc3\xbc/ =x") << "a=b c/d" << QByteArray("\xe2\x82\xac", 3);
}

// secret-tool finds our item by service and key alone, with the same bytes, our label and schema.
void TestSecretServiceEntries::secretToolReadsOurItem()
{
    QFETCH(QString, service);
    QFETCH(QString, key);
    QFETCH(QByteArray, secret);

    QCOMPARE(store(service, key, secret, false).reply.result, SecretServiceResult::Success);
    const QStringList names{QStringLiteral("service"), service, QStringLiteral("key"), key};
    QCOMPARE(keyring.secretTool(QStringList{QStringLiteral("lookup")} + names), secret);
    const QStringList bySchema = names + QStringList{QStringLiteral("xdg:schema"), QStringLiteral("org.pantrelle.Secret")};
    QCOMPARE(keyring.secretToolAttributes(bySchema, QStringLiteral("key")), QStringList{key});
    const QByteArray found = keyring.secretTool(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + names);
    QVERIFY2(found.contains(QStringLiteral("label = %1 (%2)").arg(key, service).toUtf8()), found.constData());
}

// An item another client stored with the two attributes reads as text, and a store replaces
// its secret instead of adding a second item beside it.
void TestSecretServiceEntries::readsAndReplacesSecretToolItem()
{
    const QStringList names{QStringLiteral("service"), QStringLiteral("foreign"), QStringLiteral("key"), QStringLiteral("k")};
    QVERIFY(!keyring.secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=theirs")} + names, "their value")
                 .isNull());
    const ClientOutcome read = lookup(QStringLiteral("foreign"), QStringLiteral("k"));
    QCOMPARE(read.reply.result, SecretServiceResult::Success);
    QCOMPARE(read.reply.secret, QByteArray("their value"));
    QCOMPARE(read.reply.isBinary, false);

    QCOMPARE(store(QStringLiteral("foreign"), QStringLiteral("k"), "our value", false).reply.result,
             SecretServiceResult::Success);
    QCOMPARE(keyring.secretTool(QStringList{QStringLiteral("lookup")} + names), QByteArray("our value"));
    QCOMPARE(keyring.secretToolAttributes(names, QStringLiteral("key")), QStringList{QStringLiteral("k")});
}

// list() names what secret-tool finds for the service (ours and others' items with a key),
// and clear() leaves none of them, nor touches another service or an item without a key.
void TestSecretServiceEntries::listAndClearAgreeWithSecretTool()
{
    const QString service = QStringLiteral("listed service");
    for (const QString &key : {QStringLiteral("a"), QStringLiteral("b/c"), QStringLiteral("d e")})
        QCOMPARE(store(service, key, key.toUtf8(), false).reply.result, SecretServiceResult::Success);
    QCOMPARE(store(QStringLiteral("other service"), QStringLiteral("a"), "kept", false).reply.result,
             SecretServiceResult::Success);
    const QStringList store{QStringLiteral("store"), QStringLiteral("--label=foreign")};
    QVERIFY(!keyring.secretTool(store + QStringList{QStringLiteral("service"), service, QStringLiteral("key"),
                                                     QStringLiteral("theirs")},
                                "x")
                 .isNull());
    QVERIFY(!keyring.secretTool(store + QStringList{QStringLiteral("service"), service, QStringLiteral("user"),
                                                     QStringLiteral("nokey")},
                                "y")
                 .isNull());

    const QStringList byService{QStringLiteral("service"), service};
    const ClientOutcome listed = runToEnd([&](SecretServiceClient::Callback done) { client->list(service, done); });
    QCOMPARE(listed.reply.result, SecretServiceResult::Success);
    QStringList keys = listed.reply.keys;
    keys.sort();
    QCOMPARE(keys, keyring.secretToolAttributes(byService, QStringLiteral("key")));
    QCOMPARE(keys.size(), 4);

    const ClientOutcome cleared = runToEnd([&](SecretServiceClient::Callback done) { client->clear(service, done); });
    QCOMPARE(cleared.reply.result, SecretServiceResult::Success);
    QCOMPARE(keyring.secretToolAttributes(byService, QStringLiteral("key")), QStringList());
    QCOMPARE(keyring.secretToolAttributes(byService, QStringLiteral("user")), QStringList{QStringLiteral("nokey")});
    QCOMPARE(lookup(QStringLiteral("other service"), QStringLiteral("a")).reply.secret, QByteArray("kept"));
    const ClientOutcome relisted = runToEnd([&](SecretServiceClient::Callback done) { client->list(service, done); });
    QCOMPARE(relisted.reply.keys, QStringList());
    QCOMPARE(runToEnd([&](SecretServiceClient::Callback done) { client->clear(service, done); }).reply.result,
             SecretServiceResult::Success);
}

void TestSecretServiceEntries::unrepresentableNamesFail_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("key");
    QTest::newRow("NUL in the key") << "names" << QString::fromLatin1("a\0b", 3);
    QTest::newRow("lone surrogate in the service") << QString(QChar(0xd800)) << "k";
    QTest::newRow("reversed surrogate pair") << "names" << (QString(QChar(0xdc00)) + QChar(0xd800));
}

// A name no D-Bus string can hold as it is fails, instead of being stored under another name.
void TestSecretServiceEntries::unrepresentableNamesFail()
{
    QFETCH(QString, service);
    QFETCH(QString, key);

    const ClientOutcome stored = store(service, key, "secret", false);
    QCOMPARE(stored.reply.result, SecretServiceResult::UnsupportedName);
    QCOMPARE(stored.callbacks, 1);
    QCOMPARE(lookup(service, key).reply.result, SecretServiceResult::UnsupportedName);
}

// A client made on a thread of its own with an event loop runs there and reports there.
void TestSecretServiceEntries::worksOnAnotherThread()
{
    QThread thread;
    QObject onThread;
    onThread.moveToThread(&thread);
    thread.start();
    QByteArray secret;
    QThread *reportedOn = nullptr;
    QSemaphore done;
    const QDBusConnection connection = keyring.connection();
    QMetaObject::invokeMethod(&onThread, [&] {
        auto *threadClient = new SecretServiceClient(connection, Pantrelle::SecretServiceTimeouts());
        threadClient->store(QStringLiteral("threads"), QStringLiteral("k"), "on a thread", false,
                            [&, threadClient](const Pantrelle::SecretServiceReply &) {
                                threadClient->lookup(QStringLiteral("threads"), QStringLiteral("k"),
                                                     [&, threadClient](const Pantrelle::SecretServiceReply &reply) {
                                                         secret = reply.secret;
                                                         reportedOn = QThread::currentThread();
                                                         threadClient->deleteLater();
                                                         done.release();
                                                     });
                            });
    });
    const bool finished = done.tryAcquire(1, 30000);
    thread.quit();
    thread.wait();
    QVERIFY(finished);
    QCOMPARE(secret, QByteArray("on a thread"));
    QCOMPARE(reportedOn, &thread);
}

QTEST_GUILESS_MAIN(TestSecretServiceEntries)
#include "tst_secretserviceentries.moc"
