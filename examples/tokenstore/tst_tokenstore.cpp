// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "tokenstore.h"

#include <pantrellehost/testdevice.h>

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using PantrelleHost::TestDevice;


class TestTokenStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void roundTrip();
    void deviceSituations_data();
    void deviceSituations();
    void keysGoneMeansSignInAgain();
    void switchesResetCleanly();

private:
    // Starts one call of the token store and gives the signal it ended with, with its text.
    QString outcome(const std::function<void()> &call);

    std::unique_ptr<TestDevice> device;
    std::unique_ptr<TokenStore> store;
};

void TestTokenStore::init()
{
    // A key store in memory and settings of the test's own, for this test function only.
    device = std::make_unique<TestDevice>();
    store = std::make_unique<TokenStore>(QStringLiteral("org.example.tokens"));
}

void TestTokenStore::cleanup()
{
    store.reset();
    device.reset();
}

QString TestTokenStore::outcome(const std::function<void()> &call)
{
    QStringList endings;
    const QList<QMetaObject::Connection> connections{
        connect(store.get(), &TokenStore::saved, this, [&endings] { endings << QStringLiteral("saved"); }),
        connect(store.get(), &TokenStore::loaded, this,
                [&endings](const QString &token) { endings << QStringLiteral("loaded ") + token; }),
        connect(store.get(), &TokenStore::signInNeeded, this, [&endings] { endings << QStringLiteral("signInNeeded"); }),
        connect(store.get(), &TokenStore::forgotten, this, [&endings] { endings << QStringLiteral("forgotten"); }),
        connect(store.get(), &TokenStore::failed, this, [&endings](int error, const QString &message) {
            endings << QStringLiteral("failed %1 %2").arg(error).arg(message);
        }),
    };
    call();
    QTest::qWaitFor([&endings] { return !endings.isEmpty(); }, 60000);
    for (const QMetaObject::Connection &connection : connections)
        disconnect(connection);
    return endings.value(0, QStringLiteral("nothing"));
}

void TestTokenStore::roundTrip()
{
    QCOMPARE(outcome([this] { store->load(); }), QStringLiteral("signInNeeded"));
    QCOMPARE(outcome([this] { store->save(QStringLiteral("t0ken")); }), QStringLiteral("saved"));
    QCOMPARE(outcome([this] { store->load(); }), QStringLiteral("loaded t0ken"));
    QCOMPARE(outcome([this] { store->forget(); }), QStringLiteral("forgotten"));
    QCOMPARE(outcome([this] { store->load(); }), QStringLiteral("signInNeeded"));
}

enum class Situation { KeyStoreLocked, KeyGenerationFails, SettingsUnwritable, NextRead, NextWrite, NextDelete };
Q_DECLARE_METATYPE(Situation)

void TestTokenStore::deviceSituations_data()
{
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<bool>("tokenSavedBefore");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    QTest::newRow("locked key store, save") << Situation::KeyStoreLocked << false << "save"
                                            << "failed 4 Could not open keystore";
    QTest::newRow("locked key store, load") << Situation::KeyStoreLocked << true << "load"
                                            << "failed 4 Could not open keystore";
    QTest::newRow("locked key store, forget") << Situation::KeyStoreLocked << true << "forget"
                                              << "failed 4 Could not open keystore";
    QTest::newRow("key generation fails, first save")
        << Situation::KeyGenerationFails << false << "save" << "failed 7 Could not generate new private key";
    QTest::newRow("key generation fails, later save") << Situation::KeyGenerationFails << true << "save" << "saved";
    QTest::newRow("settings unwritable, save") << Situation::SettingsUnwritable << true << "save"
                                               << "failed 4 Could not store data in settings: access error";
    QTest::newRow("next read fails") << Situation::NextRead << true << "load"
                                     << "failed 7 Could not create decryption cipher";
    QTest::newRow("next write fails") << Situation::NextWrite << true << "save"
                                      << "failed 7 Could not create encryption cipher";
    QTest::newRow("next delete fails") << Situation::NextDelete << true << "forget"
                                       << "failed 7 Could not remove private key from keystore";
}

void TestTokenStore::deviceSituations()
{
    QFETCH(Situation, situation);
    QFETCH(bool, tokenSavedBefore);
    QFETCH(QString, call);
    QFETCH(QString, expected);

    if (tokenSavedBefore)
        QCOMPARE(outcome([this] { store->save(QStringLiteral("before")); }), QStringLiteral("saved"));
    switch (situation) {
    case Situation::KeyStoreLocked:
        device->setKeyStoreLocked(true);
        break;
    case Situation::KeyGenerationFails:
        device->setKeyGenerationFails(true);
        break;
    case Situation::SettingsUnwritable:
        device->setSettingsWritable(false);
        break;
    case Situation::NextRead:
        device->failNextJob(TestDevice::JobKind::Read);
        break;
    case Situation::NextWrite:
        device->failNextJob(TestDevice::JobKind::Write);
        break;
    case Situation::NextDelete:
        device->failNextJob(TestDevice::JobKind::Delete);
        break;
    }
    const std::function<void()> calls[] = {[this] { store->save(QStringLiteral("after")); },
                                           [this] { store->load(); }, [this] { store->forget(); }};
    const int index = call == QLatin1String("save") ? 0 : call == QLatin1String("load") ? 1 : 2;
    QCOMPARE(outcome(calls[index]), expected);

    // The situation passes; what was stored before it is still there, unless the call changed it.
    device->reset();
    if (tokenSavedBefore) {
        const QString token = expected == QLatin1String("saved") ? QStringLiteral("after") : QStringLiteral("before");
        QCOMPARE(outcome([this] { store->load(); }), QStringLiteral("loaded ") + token);
    }
}

void TestTokenStore::keysGoneMeansSignInAgain()
{
    QCOMPARE(outcome([this] { store->save(QStringLiteral("lost")); }), QStringLiteral("saved"));
    device->restoreOnNewDevice();
    // The settings still hold the token, the key store no longer has its key.
    QCOMPARE(outcome([this] { store->load(); }), QStringLiteral("signInNeeded"));
    QCOMPARE(outcome([this] { store->load(); }), QStringLiteral("signInNeeded"));
    QCOMPARE(outcome([this] { store->save(QStringLiteral("new")); }), QStringLiteral("saved"));
    QCOMPARE(outcome([this] { store->load(); }), QStringLiteral("loaded new"));
}

void TestTokenStore::switchesResetCleanly()
{
    QCOMPARE(outcome([this] { store->save(QStringLiteral("kept")); }), QStringLiteral("saved"));
    device->setKeyStoreLocked(true);
    device->setKeyGenerationFails(true);
    device->setSettingsWritable(false);
    device->failNextJob(TestDevice::JobKind::Read);
    device->failNextJob(TestDevice::JobKind::Write);
    device->failNextJob(TestDevice::JobKind::Delete);
    device->reset();
    QCOMPARE(outcome([this] { store->load(); }), QStringLiteral("loaded kept"));
    QCOMPARE(outcome([this] { store->save(QStringLiteral("again")); }), QStringLiteral("saved"));
    QCOMPARE(outcome([this] { store->load(); }), QStringLiteral("loaded again"));
    QCOMPARE(outcome([this] { store->forget(); }), QStringLiteral("forgotten"));
}

QTEST_GUILESS_MAIN(TestTokenStore)
#include "tst_tokenstore.moc"
