// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backendfixture.h"
#include "keystoreprobe.h"

#include <jobrunner.h>
#include <keystoremodes.h>

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Pantrelle;

namespace {

const QString service = QStringLiteral("org.pantrelle.listed");

struct Listing
{
    JobResult result;
    QStringList keys;
    QStringList keyPairsWithoutData;
    QStringList dataWithoutKeyPair;
};

Listing listEntries(QSettings *settings, const QString &listedService = service)
{
    ListPasswordsJob job(listedService);
    job.setAutoDelete(false);
    job.setSettings(settings);
    Listing listing;
    listing.result = runJob(&job);
    listing.keys = job.keys();
    listing.keyPairsWithoutData = job.keyPairsWithoutData();
    listing.dataWithoutKeyPair = job.dataWithoutKeyPair();
    return listing;
}

JobResult deleteAllEntries(QSettings *settings)
{
    DeleteAllPasswordsJob job(service);
    job.setAutoDelete(false);
    job.setSettings(settings);
    return runJob(&job);
}

QString aliasOf(const QString &key)
{
    return service + QLatin1Char('/') + key;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestBackendListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { addKeyStoreModes(); }
    void init();
    void cleanup() { fixture.cleanup(); }

    void listThenClear_data();
    void listThenClear();
    void listFailures_data();
    void listFailures();
    void clearGoesOnPastAFailedKeyPair();
    void clearOfFailedSettingsDeletesNothing();

private:
    // The row's settings: the service's own (null) or the test's file.
    QSettings *rowSettings(bool ownSettings) { return ownSettings ? nullptr : fixture.settings(); }

    BackendFixture fixture;
    std::unique_ptr<QTemporaryDir> serviceSettingsDirectory;
};

void TestBackendListing::init()
{
    fixture.init();
    serviceSettingsDirectory = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, serviceSettingsDirectory->path());
}

void TestBackendListing::listThenClear_data()
{
    QTest::addColumn<bool>("ownSettings");
    QTest::addColumn<QStringList>("complete");
    QTest::addColumn<QStringList>("pairOnly");  // written, then the settings values removed
    QTest::addColumn<QStringList>("dataOnly");  // written, then the key pair removed
    QTest::addColumn<QStringList>("dataOnlyListed"); // how the settings give those keys back

    const QStringList none;
    for (const bool ownSettings : {true, false}) {
        const char *store = ownSettings ? "service settings" : "given settings";
        QTest::addRow("nothing, %s", store) << ownSettings << none << none << none << none;
        QTest::addRow("plain keys, %s", store)
            << ownSettings << QStringList{"beta", "alpha", "gamma"} << none << none << none;
        QTest::addRow("odd names, %s", store)
            << ownSettings
            << QStringList{"a/b", "https://example.org/login", "/lead", "trail/", "General", "mail/general",
                           "line\nbreak", QString::fromUtf8("nul\0inside", 10), "", " spaced ", "\U0001F511"}
            << none << none << none;
        QTest::addRow("half-written, %s", store)
            << ownSettings << QStringList{"whole"} << QStringList{"pair only", "x//pair"}
            << QStringList{"data only", "y//data"} << QStringList{"data only", "y/data"};
    }
}

// The complete entries are listed in their own spelling and cleared; half-written ones are
// reported, and clear removes data without a key pair only from the service's own settings.
void TestBackendListing::listThenClear()
{
    QFETCH(bool, ownSettings);
    QFETCH(QStringList, complete);
    QFETCH(QStringList, pairOnly);
    QFETCH(QStringList, dataOnly);
    QFETCH(QStringList, dataOnlyListed);
    QSettings *settings = rowSettings(ownSettings);

    for (const QString &key : complete + pairOnly + dataOnly)
        QCOMPARE(writeEntry(settings, service, key, key.toUtf8()).errorString, QString());
    for (const QString &key : pairOnly) {
        QSettings direct(service, QString());
        QSettings *holder = ownSettings ? &direct : settings;
        holder->remove(key + QStringLiteral("/data"));
        holder->remove(key + QStringLiteral("/type"));
        holder->sync();
    }
    for (const QString &key : dataOnly)
        QVERIFY(KeyStoreProbe::remove(aliasOf(key)));

    // Foreign entries: another service in the same settings, a service whose name continues with
    // "/" (its key pair's alias begins like the listed service's), and one whose name only begins alike.
    QSettings otherFile(fixture.path(QStringLiteral("other.ini")), QSettings::IniFormat);
    QCOMPARE(writeEntry(settings, QStringLiteral("org.pantrelle.other"), QStringLiteral("foreign"), "f").errorString,
             QString());
    QCOMPARE(writeEntry(&otherFile, service + QStringLiteral("/sub"), QStringLiteral("k"), "sub").errorString,
             QString());
    QCOMPARE(writeEntry(&otherFile, service + QStringLiteral("x"), QStringLiteral("j"), "x").errorString, QString());
    // In the service's own settings the other service is in a file of its own.
    const QStringList foreignData = ownSettings ? QStringList() : QStringList{"foreign"};

    const Listing before = listEntries(settings);
    QCOMPARE(before.result.errorString, QString());
    QCOMPARE(before.result.finishedCount, 1);
    QCOMPARE(before.keys, sorted(complete));
    QCOMPARE(before.keyPairsWithoutData, sorted(pairOnly + QStringList{"sub/k"}));
    QCOMPARE(before.dataWithoutKeyPair, sorted(dataOnlyListed + foreignData));
    for (const QString &key : complete)
        QCOMPARE(readEntry(settings, service, key).data, key.toUtf8());

    const JobResult cleared = deleteAllEntries(settings);
    QCOMPARE(cleared.errorString, QString());
    QCOMPARE(cleared.error, NoError);
    QCOMPARE(cleared.finishedCount, 1);
    for (const QString &key : complete) {
        QVERIFY(!KeyStoreProbe::contains(aliasOf(key)));
        QCOMPARE(readEntry(settings, service, key).error, EntryNotFound);
    }

    const Listing after = listEntries(settings);
    QCOMPARE(after.result.errorString, QString());
    QCOMPARE(after.keys, QStringList());
    QCOMPARE(after.keyPairsWithoutData, before.keyPairsWithoutData);
    QCOMPARE(after.dataWithoutKeyPair, ownSettings ? QStringList() : before.dataWithoutKeyPair);

    QCOMPARE(readEntry(settings, QStringLiteral("org.pantrelle.other"), QStringLiteral("foreign")).data, QByteArray("f"));
    QCOMPARE(readEntry(&otherFile, service + QStringLiteral("/sub"), QStringLiteral("k")).data, QByteArray("sub"));
    QCOMPARE(readEntry(&otherFile, service + QStringLiteral("x"), QStringLiteral("j")).data, QByteArray("x"));
}

void TestBackendListing::listFailures_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("key store cannot be loaded") << 0 << int(AccessError) << "Could not open keystore";
    QTest::newRow("aliases() throws") << 1 << int(AccessError) << "Could not list the keystore's entries";
    QTest::newRow("Collections.list() throws") << 2 << int(AccessError) << "Could not list the keystore's entries";
    QTest::newRow("toArray() throws") << 4 << int(AccessError) << "Could not list the keystore's entries";
    QTest::newRow("settings unreadable") << 3 << int(OperationFailed) << "Could not read data from settings: format error";
}

// Neither job reports a partial list as the whole, nor clears anything, when it cannot see everything.
void TestBackendListing::listFailures()
{
    QFETCH(int, fault);
    QFETCH(int, error);
    QFETCH(QString, message);
    QCOMPARE(writeEntry(fixture.settings(), service, "kept", "secret").errorString, QString());
    QCOMPARE(writeEntry(fixture.settings(), service, "also kept", "secret").errorString, QString());

    QSettings *settings = fault == 3 ? fixture.malformedSettings() : fixture.settings();
    std::unique_ptr<PantrelleHost::ScopedException> exception;
    for (const bool clearing : {false, true}) {
        switch (fault) {
        case 0:
            PantrelleHost::setKeyStoreLoadFails(true);
            break;
        case 1:
            exception = std::make_unique<PantrelleHost::ScopedException>("aliases", "()Ljava/util/Enumeration;");
            break;
        case 2:
            exception = std::make_unique<PantrelleHost::ScopedException>(
                "list", "(Ljava/util/Enumeration;)Ljava/util/ArrayList;");
            break;
        case 4:
            exception = std::make_unique<PantrelleHost::ScopedException>("toArray", "()[Ljava/lang/Object;");
            break;
        }
        const JobResult result = clearing ? deleteAllEntries(settings) : listEntries(settings).result;
        QCOMPARE(int(result.error), error);
        QCOMPARE(result.errorString, message);
        PantrelleHost::resetFaults();
        exception.reset();
    }
    QVERIFY(KeyStoreProbe::contains(aliasOf("kept")));
    QCOMPARE(listEntries(fixture.settings()).keys, QStringList({"also kept", "kept"}));
}

void TestBackendListing::clearGoesOnPastAFailedKeyPair()
{
    for (const char *key : {"first", "second", "third"})
        QCOMPARE(writeEntry(fixture.settings(), service, key, "secret").errorString, QString());

    {
        // The entries go in sorted order, so "first" is the one whose pair stays.
        PantrelleHost::ScopedException failedDelete("deleteEntry", "(Ljava/lang/String;)V");
        const JobResult cleared = deleteAllEntries(fixture.settings());
        QCOMPARE(cleared.error, OperationFailed);
        QCOMPARE(cleared.errorString, QStringLiteral("Could not remove private key from keystore"));
    }
    const Listing after = listEntries(fixture.settings());
    QCOMPARE(after.keys, QStringList{"first"});
    QCOMPARE(after.keyPairsWithoutData, QStringList());
    QCOMPARE(after.dataWithoutKeyPair, QStringList());
    QCOMPARE(readEntry(fixture.settings(), service, "first").data, QByteArray("secret"));
    QCOMPARE(readEntry(fixture.settings(), service, "second").error, EntryNotFound);
}

// Settings that failed before the clear began may not show every entry, so nothing is deleted.
void TestBackendListing::clearOfFailedSettingsDeletesNothing()
{
    for (const char *key : {"first", "second"})
        QCOMPARE(writeEntry(fixture.settings(), service, key, "secret").errorString, QString());
    QSettings *unwritable = fixture.unwritableSettings();
    unwritable->sync();
    QCOMPARE(unwritable->status(), QSettings::AccessError);

    const JobResult cleared = deleteAllEntries(unwritable);
    QCOMPARE(cleared.error, AccessError);
    QCOMPARE(cleared.errorString, QStringLiteral("Could not read data from settings: access error"));
    QVERIFY(KeyStoreProbe::contains(aliasOf("first")));
    QCOMPARE(listEntries(fixture.settings()).keys, QStringList({"first", "second"}));
}

QTEST_GUILESS_MAIN(TestBackendListing)
#include "tst_backendlisting.moc"
