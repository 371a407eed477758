// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobrunner.h"
#include "privatekeyring.h"

#include <pantrelle/keychain.h>
#include <pantrellehost/testdevice.h>

#include <QtTest/QtTest>

#include <memory>

namespace {

const QString service = QStringLiteral("org.pantrelle.choice");

enum class Store { Keyring, Host, None };

} // namespace

Q_DECLARE_METATYPE(Store)

// Which store the jobs use: the keyring on a desktop, the host key store where PANTRELLE_BACKEND
// or a living test device chooses it, and no store at all for a value that names none. The
// variable is read at each start, so one process can switch.
class TestSecretServiceStoreChoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void chosenStore_data();
    void chosenStore();
    void unknownValueFailsEveryJob();
    void keyringHasNoCredentialToConfirm();

private:
    PrivateKeyring keyring;
};

void TestSecretServiceStoreChoice::initTestCase()
{
    QVERIFY2(keyring.startBus(), qPrintable(keyring.errorString()));
    QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toUtf8());
}

void TestSecretServiceStoreChoice::cleanup()
{
    qunsetenv("PANTRELLE_BACKEND");
    keyring.secretTool({QStringLiteral("clear"), QStringLiteral("service"), service});
}

void TestSecretServiceStoreChoice::chosenStore_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<bool>("testDevice");
    QTest::addColumn<Store>("expected");
    QTest::newRow("unset") << QByteArray() << false << Store::Keyring;
    QTest::newRow("empty") << QByteArray("") << false << Store::Keyring;
    QTest::newRow("secretservice") << QByteArray("secretservice") << false << Store::Keyring;
    QTest::newRow("host") << QByteArray("host") << false << Store::Host;
    QTest::newRow("unset, test device alive") << QByteArray() << true << Store::Host;
    QTest::newRow("secretservice, test device alive") << QByteArray("secretservice") << true << Store::Keyring;
}

// A write goes to the chosen store alone: secret-tool finds it exactly when that is the keyring,
// and a read through the other store does not.
void TestSecretServiceStoreChoice::chosenStore()
{
    QFETCH(QByteArray, variable);
    QFETCH(bool, testDevice);
    QFETCH(Store, expected);

    std::unique_ptr<PantrelleHost::TestDevice> device;
    if (testDevice)
        device = std::make_unique<PantrelleHost::TestDevice>();
    if (variable.isNull())
        qunsetenv("PANTRELLE_BACKEND");
    else
        qputenv("PANTRELLE_BACKEND", variable);

    const QString key = QString::fromLatin1(QTest::currentDataTag());
    const JobResult written = writeTextEntry(nullptr, service, key, QStringLiteral("chosen"));
    QVERIFY2(written.error == Pantrelle::NoError, qPrintable(written.errorString));
    QCOMPARE(readEntry(nullptr, service, key).text, QStringLiteral("chosen"));
    const QByteArray inKeyring
        = keyring.secretTool({QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("key"), key});
    QCOMPARE(inKeyring == "chosen", expected == Store::Keyring);

    qputenv("PANTRELLE_BACKEND", expected == Store::Keyring ? "host" : "secretservice");
    QCOMPARE(readEntry(nullptr, service, key).error, Pantrelle::EntryNotFound);
}

// Every job, and isAvailable(), refuses a value that names no store, and the message names it.
void TestSecretServiceStoreChoice::unknownValueFailsEveryJob()
{
    qputenv("PANTRELLE_BACKEND", "gnome-keyring");
    QVERIFY(!Pantrelle::isAvailable());
    const QString expected
        = QStringLiteral("PANTRELLE_BACKEND=gnome-keyring names no secret store; use host or secretservice");
    Pantrelle::ListPasswordsJob list(service);
    list.setAutoDelete(false);
    Pantrelle::DeleteAllPasswordsJob clear(service);
    clear.setAutoDelete(false);
    Pantrelle::AuthenticateUserJob confirm;
    confirm.setAutoDelete(false);
    const JobResult results[] = {writeTextEntry(nullptr, service, QStringLiteral("k"), QStringLiteral("v")),
                                 readEntry(nullptr, service, QStringLiteral("k")),
                                 deleteEntry(nullptr, service, QStringLiteral("k")), runJob(&list), runJob(&clear),
                                 runJob(&confirm)};
    for (const JobResult &result : results) {
        QCOMPARE(result.error, Pantrelle::NoBackendAvailable);
        QCOMPARE(result.errorString, expected);
        QCOMPARE(result.finishedCount, 1);
    }
    QVERIFY(keyring.secretTool({QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("key"),
                                QStringLiteral("k")})
                .isNull());
}

// The keyring prompts for itself, so a confirmation asked of it ends at once and says why; the
// host key store, chosen in the same process, plays the device's confirmation instead.
void TestSecretServiceStoreChoice::keyringHasNoCredentialToConfirm()
{
    PantrelleHost::TestDevice device;
    device.answerNextConfirmation(PantrelleHost::TestDevice::ConfirmationAnswer::Confirm);
    qputenv("PANTRELLE_BACKEND", "secretservice");
    Pantrelle::AuthenticateUserJob onKeyring;
    onKeyring.setAutoDelete(false);
    const JobResult refused = runJob(&onKeyring);
    QCOMPARE(refused.error, Pantrelle::ProtectionUnavailable);
    QCOMPARE(refused.errorString,
             QStringLiteral("The desktop keyring has no device credential to confirm: it asks to be unlocked itself "
                            "when an entry needs it"));
    QCOMPARE(refused.finishedCount, 1);

    qputenv("PANTRELLE_BACKEND", "host");
    Pantrelle::AuthenticateUserJob onHost;
    onHost.setAutoDelete(false);
    const JobResult confirmed = runJob(&onHost);
    QVERIFY2(confirmed.error == Pantrelle::NoError, qPrintable(confirmed.errorString));
}

QTEST_GUILESS_MAIN(TestSecretServiceStoreChoice)
#include "tst_secretservicestorechoice.moc"
