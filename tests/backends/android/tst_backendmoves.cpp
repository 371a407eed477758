// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "keystoreprobe.h"

#include <javacalls.h>
#include <jobrunner.h>
#include <keystoremodes.h>

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>
#include <pantrellehost/testdevice.h>

#include <QtTest>

#include <functional>
#include <memory>

using namespace Pantrelle;
using PantrelleHost::TestDevice;

namespace {

const QString service = QStringLiteral("org.example.moves");
const QString key = QStringLiteral("alice");
const QByteArray secret = QByteArrayLiteral("correct horse battery staple");

using DeviceEvent = std::function<void(TestDevice &)>;

// What the entry holds before the move.
enum class Before { Nothing, Unprotected, Protected, KeysLost };

struct Outcome
{
    Error error = NoError;
    QString errorString;
    SecurityLevel level = UnknownSecurityLevel;
    Protections protections;
};

// An entry's settings values, as a fresh reader of the file finds them.
QMap<QString, QVariant> storedValues(const QString &settingsFile)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    const QStringList keys = settings.allKeys();
    for (const QString &name : keys)
        values.insert(name, settings.value(name));
    return values;
}

QStringList stagingAliases()
{
    QStringList staging;
    const QStringList aliases = JavaCalls::aliases(JavaCalls::openKeyStore());
    for (const QString &alias : aliases) {
        if (alias.startsWith(QLatin1String("pantrelle_staging_")))
            staging.append(alias);
    }
    return staging;
}

} // namespace

Q_DECLARE_METATYPE(DeviceEvent)
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Protections)
Q_DECLARE_METATYPE(SecurityLevel)

class TestBackendMoves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void moveOne_data();
    void moveOne();
    void failedStepLeavesEntryReadable_data();
    void failedStepLeavesEntryReadable();
    void moveAllEntries();
    void deleteRemovesStagedMove();
    void writeDropsStagedMove();

private:
    JobResult write(const QString &entryKey, const QByteArray &data, Protections protections = NoProtection,
                    const QString &entryService = service);
    Outcome move(Protections protections, int validity = 60, bool allEntries = false);
    JobResult read(const QString &entryKey = key);
    QStringList listed();
    QString settingsFile() const { return settings->fileName(); }

    std::unique_ptr<TestDevice> device;
    std::unique_ptr<QTemporaryDir> directory;
    std::unique_ptr<QSettings> settings;
};

void TestBackendMoves::initTestCase_data()
{
    addKeyStoreModes();
}

void TestBackendMoves::init()
{
    applyKeyStoreMode();
    device = std::make_unique<TestDevice>();
    directory = std::make_unique<QTemporaryDir>();
    settings = std::make_unique<QSettings>(directory->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

void TestBackendMoves::cleanup()
{
    settings.reset();
    directory.reset();
    device.reset();
}

JobResult TestBackendMoves::write(const QString &entryKey, const QByteArray &data, Protections protections,
                                  const QString &entryService)
{
    WritePasswordJob job(entryService);
    job.setAutoDelete(false);
    job.setKey(entryKey);
    job.setSettings(settings.get());
    job.setBinaryData(data);
    job.setProtections(protections);
    job.setUserAuthenticationValidity(60);
    return runJob(&job);
}

Outcome TestBackendMoves::move(Protections protections, int validity, bool allEntries)
{
    MovePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setAllEntries(allEntries);
    job.setSettings(settings.get());
    job.setProtections(protections);
    job.setUserAuthenticationValidity(validity);
    const JobResult result = runJob(&job);
    return {result.error, result.errorString, job.securityLevel(), job.achievedProtections()};
}

JobResult TestBackendMoves::read(const QString &entryKey)
{
    return readEntry(settings.get(), service, entryKey);
}

QStringList TestBackendMoves::listed()
{
    ListPasswordsJob job(service);
    job.setAutoDelete(false);
    job.setSettings(settings.get());
    if (runJob(&job).error != NoError)
        return {QStringLiteral("listing failed")};
    return job.keys() + job.keyPairsWithoutData() + job.dataWithoutKeyPair();
}

void TestBackendMoves::moveOne_data()
{
    QTest::addColumn<int>("apiLevel");
    QTest::addColumn<Before>("before");
    QTest::addColumn<DeviceEvent>("event");
    QTest::addColumn<Protections>("target");
    QTest::addColumn<int>("validity");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("typeAfter");
    QTest::addColumn<Protections>("achieved");

    const DeviceEvent nothing = [](TestDevice &) {};
    const DeviceEvent authenticated = [](TestDevice &d) { d.authenticateUser(); };
    const DeviceEvent tooMany = [](TestDevice &d) { d.setTooManyKeys(true); };
    const Protections none = NoProtection;
    const Protections strongBox = StrongBox;
    const Protections auth = UserAuthentication;
    const QString moved = QStringLiteral("KeyStoreAesGcm:Binary");
    const QString plain = QStringLiteral("Binary");
    const QString absent;
    const int ok = NoError;
    const int unavailable = ProtectionUnavailable;

    QTest::newRow("to StrongBox") << 28 << Before::Unprotected << nothing << strongBox << 0 << ok << QString()
                                  << moved << strongBox;
    QTest::newRow("to authentication, authenticated") << 30 << Before::Unprotected << authenticated << auth << 60
                                                      << ok << QString() << moved << auth;
    QTest::newRow("to authentication, not authenticated")
        << 30 << Before::Unprotected << nothing << auth << 60 << int(UserNotAuthenticated)
        << QStringLiteral("The entry's key needs the user to authenticate or the device to be unlocked") << plain << none;
    // Like a write onto a protected entry: the key stays and tells what holds (from API 31 its
    // KeyInfo tells the StrongBox).
    QTest::newRow("protected already") << 31 << Before::Protected << nothing << auth << 60 << ok << QString() << moved
                                       << strongBox;
    QTest::newRow("missing entry") << 28 << Before::Nothing << nothing << strongBox << 0 << int(EntryNotFound)
                                   << QStringLiteral("Entry not found") << absent << none;
    QTest::newRow("keys lost") << 28 << Before::KeysLost << nothing << strongBox << 0 << int(AccessError)
                               << QStringLiteral("Could not retrieve private key from keystore") << plain << none;
    QTest::newRow("API 22") << 22 << Before::Unprotected << nothing << strongBox << 0 << unavailable
                            << QStringLiteral("Protected entries need Android 6.0 (API 23) or later") << plain << none;
    QTest::newRow("StrongBox on API 26") << 26 << Before::Unprotected << nothing << strongBox << 0 << unavailable
                                         << QStringLiteral("An unlocked device and StrongBox need Android 9 (API 28) or later")
                                         << plain << none;
    QTest::newRow("no protections") << 28 << Before::Unprotected << nothing << none << 0 << unavailable
                                    << QStringLiteral("A move needs the protections to move the entry to") << plain << none;
    QTest::newRow("authentication without validity")
        << 30 << Before::Unprotected << authenticated << auth << 0 << unavailable
        << QStringLiteral("User authentication needs a validity of at least one second: authentication on every use "
                          "is not offered")
        << plain << none;
    QTest::newRow("too many keys") << 28 << Before::Unprotected << tooMany << strongBox << 0 << int(TooManyKeys)
                                   << QStringLiteral("The keystore holds too many keys for a new entry") << plain << none;
}

// A move either leaves the entry protected and reading its secret, or changes nothing at all.
void TestBackendMoves::moveOne()
{
    QFETCH(int, apiLevel);
    QFETCH(Before, before);
    QFETCH(DeviceEvent, event);
    QFETCH(Protections, target);
    QFETCH(int, validity);
    QFETCH(int, error);
    QFETCH(QString, message);
    QFETCH(QString, typeAfter);
    QFETCH(Protections, achieved);

    device->setApiLevel(apiLevel >= 23 ? apiLevel : 31);
    QCOMPARE(write(QStringLiteral("bob"), QByteArrayLiteral("unrelated")).error, NoError);
    if (before == Before::Unprotected || before == Before::KeysLost)
        QCOMPARE(write(key, secret).error, NoError);
    if (before == Before::Protected)
        QCOMPARE(write(key, secret, StrongBox).error, NoError);
    if (before == Before::KeysLost)
        QVERIFY(KeyStoreProbe::remove(service + QStringLiteral("/") + key));
    device->setApiLevel(apiLevel);
    settings->sync();
    const QMap<QString, QVariant> valuesBefore = storedValues(settingsFile());
    event(*device);

    const Outcome outcome = move(target, validity);
    QCOMPARE(int(outcome.error), error);
    QCOMPARE(outcome.errorString, message);
    QCOMPARE(outcome.protections, achieved);
    QVERIFY(stagingAliases().isEmpty());

    settings->sync();
    const QMap<QString, QVariant> valuesAfter = storedValues(settingsFile());
    QCOMPARE(valuesAfter.value(key + QStringLiteral("/type")).toString(), typeAfter);
    if (typeAfter != QLatin1String("KeyStoreAesGcm:Binary") || before == Before::Protected)
        QCOMPARE(valuesAfter, valuesBefore);
    QCOMPARE(valuesAfter.value(QStringLiteral("bob/data")), valuesBefore.value(QStringLiteral("bob/data")));

    device->setApiLevel(31);
    device->authenticateUser();
    if (before == Before::Unprotected || before == Before::Protected) {
        const JobResult afterwards = read();
        QCOMPARE(afterwards.error, NoError);
        QCOMPARE(afterwards.data, secret);
        QVERIFY(afterwards.binary);
    }
    QCOMPARE(read(QStringLiteral("bob")).data, QByteArrayLiteral("unrelated"));
    if (before == Before::Unprotected || before == Before::Protected)
        QCOMPARE(listed(), (QStringList{key, QStringLiteral("bob")}));
}

void TestBackendMoves::failedStepLeavesEntryReadable_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("signature");

    QTest::newRow("making the staging key") << QByteArray("generateKey") << QByteArray("()Ljavax/crypto/SecretKey;");
    QTest::newRow("sealing under the staging key") << QByteArray("doFinal") << QByteArray("([B)[B");
    QTest::newRow("removing the key pair") << QByteArray("deleteEntry") << QByteArray("(Ljava/lang/String;)V");
}

// A move that fails at a step leaves the entry readable and listed once, and the next one completes.
void TestBackendMoves::failedStepLeavesEntryReadable()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, signature);

    device->setApiLevel(28);
    QCOMPARE(write(key, secret).error, NoError);
    {
        const PantrelleHost::ScopedException failure(method.constData(), signature.constData());
        QVERIFY(move(StrongBox).error != NoError);
    }
    PantrelleHost::resetDiagnostics();
    QCOMPARE(read().data, secret);
    QCOMPARE(listed(), QStringList{key});

    const Outcome rerun = move(StrongBox);
    QCOMPARE(rerun.error, NoError);
    QCOMPARE(rerun.protections, Protections(StrongBox));
    QCOMPARE(read().data, secret);
    QVERIFY(stagingAliases().isEmpty());
    QCOMPARE(settings->value(key + QStringLiteral("/type")).toString(), QStringLiteral("KeyStoreAesGcm:Binary"));
    QVERIFY(!settings->contains(key + QStringLiteral("/stagedData")));
}

void TestBackendMoves::moveAllEntries()
{
    device->setApiLevel(28);
    const QString other = QStringLiteral("org.example.other");
    QCOMPARE(write(QStringLiteral("a"), QByteArrayLiteral("first")).error, NoError);
    QCOMPARE(writeTextEntry(settings.get(), service, QStringLiteral("b"), QStringLiteral("second")).error, NoError);
    QCOMPARE(write(QStringLiteral("c"), QByteArray(400, 'x')).error, NoError);
    QCOMPARE(write(QStringLiteral("d"), QByteArrayLiteral("protected"), StrongBox).error, NoError);
    QCOMPARE(write(QStringLiteral("e"), QByteArrayLiteral("another service's"), NoProtection, other).error, NoError);
    settings->sync();
    const QMap<QString, QVariant> before = storedValues(settingsFile());

    const Outcome outcome = move(StrongBox, 0, true);
    QCOMPARE(outcome.error, NoError);
    QCOMPARE(outcome.level, UnknownSecurityLevel);

    settings->sync();
    const QMap<QString, QVariant> after = storedValues(settingsFile());
    QCOMPARE(after.value(QStringLiteral("a/type")).toString(), QStringLiteral("KeyStoreAesGcm:Binary"));
    QCOMPARE(after.value(QStringLiteral("b/type")).toString(), QStringLiteral("KeyStoreAesGcm:Text"));
    QCOMPARE(after.value(QStringLiteral("c/type")).toString(), QStringLiteral("KeyStoreAesGcm:Binary"));
    for (const char *unchanged : {"d/type", "d/data", "e/type", "e/data"})
        QCOMPARE(after.value(QLatin1String(unchanged)), before.value(QLatin1String(unchanged)));
    QCOMPARE(after.size(), before.size());
    QCOMPARE(read(QStringLiteral("a")).data, QByteArrayLiteral("first"));
    const JobResult text = read(QStringLiteral("b"));
    QCOMPARE(text.text, QStringLiteral("second"));
    QVERIFY(!text.binary);
    QCOMPARE(read(QStringLiteral("c")).data, QByteArray(400, 'x'));
    QCOMPARE(read(QStringLiteral("d")).data, QByteArrayLiteral("protected"));
    QCOMPARE(readEntry(settings.get(), other, QStringLiteral("e")).data, QByteArrayLiteral("another service's"));
    QCOMPARE(listed(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                    QStringLiteral("e")}));
    QVERIFY(stagingAliases().isEmpty());
}

// A move stopped before removing the key pair leaves the secret staged; a delete removes all of it.
void TestBackendMoves::deleteRemovesStagedMove()
{
    device->setApiLevel(28);
    QCOMPARE(write(key, secret).error, NoError);
    {
        const PantrelleHost::ScopedException removal("deleteEntry", "(Ljava/lang/String;)V");
        QVERIFY(move(StrongBox).error != NoError);
    }
    PantrelleHost::resetDiagnostics();
    settings->sync();
    QVERIFY(settings->contains(key + QStringLiteral("/stagedData")));
    QCOMPARE(stagingAliases().size(), 1);

    QCOMPARE(deleteEntry(settings.get(), service, key).error, NoError);
    QCOMPARE(read().error, EntryNotFound);
    QVERIFY(stagingAliases().isEmpty());
    settings->sync();
    QVERIFY(settings->allKeys().isEmpty());
}

// A write replaces a half-moved entry whole: the staged secret and its key go with the old value.
void TestBackendMoves::writeDropsStagedMove()
{
    device->setApiLevel(28);
    QCOMPARE(write(key, secret).error, NoError);
    {
        const PantrelleHost::ScopedException removal("deleteEntry", "(Ljava/lang/String;)V");
        QVERIFY(move(StrongBox).error != NoError);
    }
    PantrelleHost::resetDiagnostics();
    QCOMPARE(stagingAliases().size(), 1);

    QCOMPARE(write(key, QByteArrayLiteral("newer")).error, NoError);
    QCOMPARE(read().data, QByteArrayLiteral("newer"));
    QVERIFY(stagingAliases().isEmpty());
    settings->sync();
    QVERIFY(!settings->contains(key + QStringLiteral("/stagedData")));
    QVERIFY(!settings->contains(key + QStringLiteral("/stagedType")));
}

QTEST_GUILESS_MAIN(TestBackendMoves)
#include "tst_backendmoves.moc"
