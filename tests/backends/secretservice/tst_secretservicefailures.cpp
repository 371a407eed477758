// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "clientrunner.h"
#include "privatekeyring.h"

#include <QTimer>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <QtTest/QtTest>

#include <memory>

using Pantrelle::SecretServiceClient;
using Pantrelle::SecretServiceResult;
using Pantrelle::SecretServiceTimeouts;

namespace {

// Takes every call and never answers: a prompter that shows nothing and never returns.
class SilentPrompter : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        calls.append(message.member());
        return true;
    }
    QStringList calls;
};

enum class Operation { Store, Lookup, Remove, List, Clear };

void start(SecretServiceClient &client, Operation operation, SecretServiceClient::Callback done)
{
    const QString service = QStringLiteral("failures");
    const QString key = QStringLiteral("kept");
    switch (operation) {
    case Operation::Store:
        return client.store(service, key, "new value", false, done);
    case Operation::Lookup:
        return client.lookup(service, key, done);
    case Operation::Remove:
        return client.remove(service, key, done);
    case Operation::List:
        return client.list(service, done);
    case Operation::Clear:
        return client.clear(service, done);
    }
}

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(SecretServiceResult)

// How every operation ends when the bus, the service, the keyring's lock or its prompt stand in
// the way: each with its own result, within its bounds, and with one callback.
class TestSecretServiceFailures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyOperationEnds_data();
    void everyOperationEnds();
    void defaultClientWithoutSessionBus();
    void lockedCollectionAsksAndKeepsItsItems();
    void unansweredPromptEndsInTime();
    void serviceKilledDuringCall();
    void serviceSilentUntilTimeOut();
    void noDefaultCollection();

private:
    std::unique_ptr<SecretServiceClient> newClient(int callMs = 10000, int promptMs = 10000);
    ClientOutcome run(SecretServiceClient &client, Operation operation)
    {
        return runToEnd([&](SecretServiceClient::Callback done) { start(client, operation, done); });
    }
    bool storeKeptEntry();

    PrivateKeyring keyring;
};

void TestSecretServiceFailures::initTestCase()
{
    QVERIFY2(keyring.startBus(), qPrintable(keyring.errorString()));
    QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
}

void TestSecretServiceFailures::init()
{
    QVERIFY(storeKeptEntry());
}

void TestSecretServiceFailures::cleanup()
{
    // A test that stopped the daemon leaves the next one a daemon of the same keyring.
    if (!keyring.connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value())
        QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
    keyring.unlockDefaultCollection();
}

std::unique_ptr<SecretServiceClient> TestSecretServiceFailures::newClient(int callMs, int promptMs)
{
    return std::make_unique<SecretServiceClient>(keyring.connection(), SecretServiceTimeouts{callMs, promptMs});
}

bool TestSecretServiceFailures::storeKeptEntry()
{
    return !keyring.secretTool({QStringLiteral("store"), QStringLiteral("--label=kept"), QStringLiteral("service"),
                                QStringLiteral("failures"), QStringLiteral("key"), QStringLiteral("kept")},
                               "kept value")
                .isNull();
}

void TestSecretServiceFailures::everyOperationEnds_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<SecretServiceResult>("expected");
    QTest::addColumn<Operation>("operation");
    const struct
    {
        const char *name;
        QString address;
        SecretServiceResult expected;
    } places[] = {
        {"no bus", QStringLiteral("unix:path=/nonexistent/pantrelle-bus"), SecretServiceResult::NoSessionBus},
        {"bus without service", QString(), SecretServiceResult::NoService},
    };
    const struct
    {
        const char *name;
        Operation operation;
    } operations[] = {{"store", Operation::Store}, {"lookup", Operation::Lookup}, {"remove", Operation::Remove},
                      {"list", Operation::List},   {"clear", Operation::Clear}};
    for (const auto &place : places) {
        for (const auto &operation : operations)
            QTest::addRow("%s, %s", place.name, operation.name) << place.address << place.expected << operation.operation;
    }
}

// With no bus, or a bus without a Secret Service, each operation ends at once with the result
// that says which, through its callback and never from inside the call.
void TestSecretServiceFailures::everyOperationEnds()
{
    QFETCH(QString, address);
    QFETCH(SecretServiceResult, expected);
    QFETCH(Operation, operation);

    PrivateKeyring bareBus;
    if (address.isEmpty()) {
        QVERIFY2(bareBus.startBus(), qPrintable(bareBus.errorString()));
        address = bareBus.busAddress();
    }
    const QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("failures-%1").arg(address));
    SecretServiceClient client(connection, SecretServiceTimeouts{10000, 10000});
    bool returned = false;
    const ClientOutcome outcome = runToEnd([&](SecretServiceClient::Callback done) {
        start(client, operation, [&, done](const Pantrelle::SecretServiceReply &reply) {
            QVERIFY(returned);
            done(reply);
        });
        returned = true;
    });
    QCOMPARE(outcome.reply.result, expected);
    QCOMPARE(outcome.callbacks, 1);
    QVERIFY(!outcome.reply.errorString.isEmpty());
    QVERIFY2(outcome.elapsedMs < 5000, QByteArray::number(outcome.elapsedMs).constData());
    QDBusConnection::disconnectFromBus(connection.name());
}

// The client of the process's session bus, when DBUS_SESSION_BUS_ADDRESS names no bus. Nothing
// else in this process uses the session bus, so the address is read here first.
void TestSecretServiceFailures::defaultClientWithoutSessionBus()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pantrelle-session-bus");
    SecretServiceClient client;
    const ClientOutcome outcome = run(client, Operation::Lookup);
    QCOMPARE(outcome.reply.result, SecretServiceResult::NoSessionBus);
    QCOMPARE(outcome.callbacks, 1);
}

// gnome-keyring without a prompter dismisses the unlock prompt at once: every operation on the
// locked collection ends as denied by the user, and the item is still there once unlocked.
void TestSecretServiceFailures::lockedCollectionAsksAndKeepsItsItems()
{
    for (Operation operation : {Operation::Store, Operation::Lookup, Operation::Remove, Operation::List, Operation::Clear}) {
        QVERIFY(keyring.lockDefaultCollection());
        auto client = newClient();
        const ClientOutcome outcome = run(*client, operation);
        QCOMPARE(outcome.reply.result, SecretServiceResult::DismissedByUser);
        QCOMPARE(outcome.callbacks, 1);
        QVERIFY2(outcome.elapsedMs < 5000, QByteArray::number(outcome.elapsedMs).constData());
    }
    QVERIFY(keyring.unlockDefaultCollection());
    auto client = newClient();
    const ClientOutcome read = run(*client, Operation::Lookup);
    QCOMPARE(read.reply.result, SecretServiceResult::Success);
    QCOMPARE(read.reply.secret, QByteArray("kept value"));
}

// A prompt the user never answers ends the operation after the prompt time-out, and leaves the
// daemon running (it aborts when such a prompt is dismissed).
void TestSecretServiceFailures::unansweredPromptEndsInTime()
{
    QDBusConnection prompterConnection = keyring.connection(QStringLiteral("silent-prompter"));
    SilentPrompter prompter;
    QVERIFY(prompterConnection.registerVirtualObject(QStringLiteral("/"), &prompter, QDBusConnection::SubPath));
    QVERIFY(prompterConnection.registerService(QStringLiteral("org.gnome.keyring.SystemPrompter")));
    QVERIFY(keyring.lockDefaultCollection());

    const int promptMs = 700;
    auto client = newClient(10000, promptMs);
    const ClientOutcome outcome = run(*client, Operation::Lookup);
    QCOMPARE(outcome.reply.result, SecretServiceResult::PromptTimedOut);
    QCOMPARE(outcome.callbacks, 1);
    QVERIFY2(outcome.elapsedMs >= promptMs && outcome.elapsedMs < promptMs + 4000,
             QByteArray::number(outcome.elapsedMs).constData());
    QVERIFY2(!prompter.calls.isEmpty(), "gnome-keyring never reached the prompter");
    QTest::qWait(200);
    QVERIFY(keyring.connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value());

    prompterConnection.unregisterService(QStringLiteral("org.gnome.keyring.SystemPrompter"));
    prompterConnection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(prompterConnection.name());
}

// A daemon that dies while a call waits for it ends the operation as gone, long before the
// call's time-out.
void TestSecretServiceFailures::serviceKilledDuringCall()
{
    auto client = newClient(20000);
    QCOMPARE(run(*client, Operation::Lookup).reply.result, SecretServiceResult::Success);
    keyring.pauseKeyring();
    QTimer::singleShot(300, [this] { keyring.killKeyring(); });
    const ClientOutcome outcome = run(*client, Operation::Lookup);
    QCOMPARE(outcome.reply.result, SecretServiceResult::ServiceGone);
    QCOMPARE(outcome.callbacks, 1);
    QVERIFY2(outcome.elapsedMs < 10000, QByteArray::number(outcome.elapsedMs).constData());
    // While the daemon is away the client finds no service where it was; once it is back, the
    // same client opens a session with it anew.
    QCOMPARE(run(*client, Operation::List).reply.result, SecretServiceResult::ServiceGone);
    QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
    const ClientOutcome again = run(*client, Operation::Lookup);
    QCOMPARE(again.reply.result, SecretServiceResult::Success);
    QCOMPARE(again.reply.secret, QByteArray("kept value"));
}

// A daemon that holds a call without answering ends it after the call time-out.
void TestSecretServiceFailures::serviceSilentUntilTimeOut()
{
    const int callMs = 400;
    auto client = newClient(callMs);
    keyring.pauseKeyring();
    const ClientOutcome outcome = run(*client, Operation::Lookup);
    keyring.resumeKeyring();
    QCOMPARE(outcome.reply.result, SecretServiceResult::TimedOut);
    QCOMPARE(outcome.callbacks, 1);
    // Qt D-Bus's timer may fire up to a twentieth early.
    QVERIFY2(outcome.elapsedMs >= callMs * 9 / 10 && outcome.elapsedMs < callMs + 4000,
             QByteArray::number(outcome.elapsedMs).constData());
}

// A keyring without a default collection has no entries; a store asks the service to create
// the collection, whose password prompt gnome-keyring without a prompter dismisses.
void TestSecretServiceFailures::noDefaultCollection()
{
    PrivateKeyring empty;
    QVERIFY2(empty.startBus(), qPrintable(empty.errorString()));
    QVERIFY2(empty.startKeyring(false), qPrintable(empty.errorString()));
    SecretServiceClient client(empty.connection(), SecretServiceTimeouts{10000, 10000});
    const QList<std::pair<Operation, SecretServiceResult>> expectations{
        {Operation::Lookup, SecretServiceResult::NotFound}, {Operation::Remove, SecretServiceResult::NotFound},
        {Operation::List, SecretServiceResult::Success},    {Operation::Clear, SecretServiceResult::Success},
        {Operation::Store, SecretServiceResult::DismissedByUser}};
    for (const auto &expectation : expectations) {
        const ClientOutcome outcome = run(client, expectation.first);
        QCOMPARE(int(outcome.reply.result), int(expectation.second));
        QCOMPARE(outcome.reply.keys, QStringList());
    }
}

QTEST_GUILESS_MAIN(TestSecretServiceFailures)
#include "tst_secretservicefailures.moc"
