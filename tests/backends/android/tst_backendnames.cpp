// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backendfixture.h"
#include "keystoreprobe.h"

#include <jobrunner.h>
#include <keystoremodes.h>

#include <pantrelle/keychain.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Pantrelle;

namespace {

const QString service = QStringLiteral("org.pantrelle.names");
const QString generalRefused = QStringLiteral(
    "Key not supported: the settings read a first part spelt \"general\" in any other case back as \"General\"");
const QString foldedRefused = QStringLiteral(
    "Key not supported: the settings keep another key of the service in its place, as they fold repeated, leading "
    "and trailing slashes");

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every key either reads back, also in a process that reads the settings file afresh, or is
// refused before anything is stored; the entries already there never notice.
class TestBackendNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { addKeyStoreModes(); }
    void initTestCase();
    void init();
    void cleanup() { fixture.cleanup(); }

    void writtenKeyReadsBackOrIsRefused_data();
    void writtenKeyReadsBackOrIsRefused();
    void servicesSharingSettingsShareEqualKeys();

private:
    // The settings a job of the row uses: the service's own (null) or the test's file.
    QSettings *entrySettings(bool ownSettings, const QString &group);
    QString settingsFileName(bool ownSettings) const;
    // What a job reads in a process started afresh: QSettings keeps a file it has parsed for the
    // process, so the job reads a copy, which it parses anew.
    JobResult readAfresh(bool ownSettings, const QString &group, const QString &key);

    BackendFixture fixture;
    std::unique_ptr<QTemporaryDir> serviceSettingsDirectory;
    std::unique_ptr<QTemporaryDir> freshDirectory;
};

void TestBackendNames::initTestCase()
{
    serviceSettingsDirectory = std::make_unique<QTemporaryDir>();
    QVERIFY(serviceSettingsDirectory->isValid());
}

void TestBackendNames::init()
{
    fixture.init();
    // A directory of its own for every row, so that no row finds the service settings of another.
    serviceSettingsDirectory = std::make_unique<QTemporaryDir>();
    freshDirectory = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, serviceSettingsDirectory->path());
}

QSettings *TestBackendNames::entrySettings(bool ownSettings, const QString &group)
{
    if (ownSettings)
        return nullptr;
    while (!fixture.settings()->group().isEmpty())
        fixture.settings()->endGroup();
    if (!group.isEmpty())
        fixture.settings()->beginGroup(group);
    return fixture.settings();
}

QString TestBackendNames::settingsFileName(bool ownSettings) const
{
    return ownSettings ? QSettings(service, QString()).fileName() : fixture.settings()->fileName();
}

JobResult TestBackendNames::readAfresh(bool ownSettings, const QString &group, const QString &key)
{
    const QString original = settingsFileName(ownSettings);
    if (ownSettings) {
        const QString relative = QDir(serviceSettingsDirectory->path()).relativeFilePath(original);
        const QString copy = freshDirectory->filePath(relative);
        QDir().mkpath(QFileInfo(copy).path());
        QFile::remove(copy);
        QFile::copy(original, copy);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, freshDirectory->path());
        const JobResult read = readEntry(nullptr, service, key);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, serviceSettingsDirectory->path());
        return read;
    }
    fixture.settings()->sync();
    const QString copy = freshDirectory->filePath(QStringLiteral("copy-%1.ini").arg(QDir(freshDirectory->path()).count()));
    QFile::copy(original, copy);
    QSettings fresh(copy, QSettings::IniFormat);
    if (!group.isEmpty())
        fresh.beginGroup(group);
    return readEntry(&fresh, service, key);
}

void TestBackendNames::writtenKeyReadsBackOrIsRefused_data()
{
    QTest::addColumn<bool>("ownSettings");
    QTest::addColumn<QString>("group");         // the group the given settings have open
    QTest::addColumn<QString>("earlierKey");    // written first; null for none
    QTest::addColumn<bool>("earlierPairLost");  // its key pair removed behind the library's back
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("refusal");       // null: the write succeeds
    QTest::addColumn<QString>("settingsKey");   // where an accepted entry's data lands, under the group

    struct Row
    {
        const char *name;
        QString group;
        QString earlierKey;
        bool earlierPairLost;
        QString key;
        QString refusal;
        QString settingsKey;
    };
    const QString none;
    const Row rows[] = {
        // An INI file reads every other spelling of a first group "general" back as "General".
        {"general", none, none, false, "general", generalRefused, none},
        {"GENERAL", none, none, false, "GENERAL", generalRefused, none},
        {"gEnErAl, deeper key", none, none, false, "gEnErAl/account", generalRefused, none},
        {"general after a slash", none, none, false, "/general", generalRefused, none},
        {"General", none, none, false, "General", none, "General/data"},
        {"General, deeper key", none, none, false, "General/account", none, "General/account/data"},
        {"general, second part", none, none, false, "mail/general", none, "mail/general/data"},
        {"GENERAL, third part", none, none, false, "mail/x/GENERAL", none, "mail/x/GENERAL/data"},
        {"generals", none, none, false, "generals", none, "generals/data"},
        {"general in an open group", "app", none, false, "general", none, "general/data"},
        {"open group general", "general", none, false, "account", generalRefused, none},
        {"open group General", "General", none, false, "account", none, "account/data"},
        // QSettings folds slashes; the key alias keeps them, so each such key alone reads back.
        {"doubled slash", none, none, false, "a//b", none, "a/b/data"},
        {"leading slash", none, none, false, "/a", none, "a/data"},
        {"trailing slash", none, none, false, "a/", none, "a/data"},
        {"URL", none, none, false, "https://example.org/login", none, "https:/example.org/login/data"},
        {"only slashes", none, none, false, "//", none, "data"},
        // Keys equal after folding: the later one would take the earlier one's place.
        {"doubled after single", none, "a/b", false, "a//b", foldedRefused, none},
        {"single after doubled", none, "a//b", false, "a/b", foldedRefused, none},
        {"trailing after leading", none, "/a", false, "a/", foldedRefused, none},
        {"URL after folded URL", none, "https:/example.org", false, "https://example.org", foldedRefused, none},
        {"slash after empty", none, "", false, "/", foldedRefused, none},
        {"folded alike in an open group", "app", "a/b", false, "a//b", foldedRefused, none},
        // Data whose key pair is gone belongs to nobody: a write of either spelling repairs it.
        {"single after doubled whose pair is lost", none, "a//b", true, "a/b", none, "a/b/data"},
        {"same key after its pair is lost", none, "a//b", true, "a//b", none, "a/b/data"},
        // Rewriting a key is never refused.
        {"doubled rewritten", none, "a//b", false, "a//b", none, "a/b/data"},
    };
    for (const Row &row : rows) {
        for (const bool ownSettings : {true, false}) {
            // The service's own settings never have a group open.
            if (ownSettings && !row.group.isEmpty())
                continue;
            QTest::addRow("%s, %s", row.name, ownSettings ? "service settings" : "given settings")
                << ownSettings << row.group << row.earlierKey << row.earlierPairLost << row.key << row.refusal
                << row.settingsKey;
        }
    }
}

void TestBackendNames::writtenKeyReadsBackOrIsRefused()
{
    QFETCH(bool, ownSettings);
    QFETCH(QString, group);
    QFETCH(QString, earlierKey);
    QFETCH(bool, earlierPairLost);
    QFETCH(QString, key);
    QFETCH(QString, refusal);
    QFETCH(QString, settingsKey);
    QSettings *settings = entrySettings(ownSettings, group);
    const QByteArray earlierSecret("the earlier secret");
    const QByteArray secret("the secret");

    if (!earlierKey.isNull()) {
        QCOMPARE(writeEntry(settings, service, earlierKey, earlierSecret).errorString, QString());
        if (earlierPairLost)
            QVERIFY(KeyStoreProbe::remove(service + QLatin1Char('/') + earlierKey));
    }
    const bool rewrite = earlierKey == key;
    const QByteArray fileBefore = fileContent(settingsFileName(ownSettings));

    const JobResult written = writeEntry(settings, service, key, secret);
    QCOMPARE(written.errorString, refusal);
    if (refusal.isNull()) {
        QCOMPARE(written.error, NoError);
        QVERIFY(KeyStoreProbe::contains(service + QLatin1Char('/') + key));
        QSettings stored(settingsFileName(ownSettings), QSettings::IniFormat);
        if (!group.isEmpty())
            stored.beginGroup(group);
        QVERIFY2(stored.contains(settingsKey), qPrintable(stored.allKeys().join(QLatin1Char(' '))));
        const JobResult read = readAfresh(ownSettings, group, key);
        QCOMPARE(read.errorString, QString());
        QCOMPARE(read.data, secret);
    } else {
        QCOMPARE(written.error, OperationFailed);
        QVERIFY(!KeyStoreProbe::contains(service + QLatin1Char('/') + key));
        QCOMPARE(fileContent(settingsFileName(ownSettings)), fileBefore);
        const JobResult read = readAfresh(ownSettings, group, key);
        QVERIFY(read.error != NoError);
    }

    if (!earlierKey.isNull() && !earlierPairLost && !rewrite) {
        const JobResult earlier = readAfresh(ownSettings, group, earlierKey);
        QCOMPARE(earlier.errorString, QString());
        QCOMPARE(earlier.data, earlierSecret);
    }
}

// The service is no part of the settings key: the later write takes the values, and the earlier
// service's key pair cannot decrypt them.
void TestBackendNames::servicesSharingSettingsShareEqualKeys()
{
    const QString otherService = QStringLiteral("org.pantrelle.names.other");
    QCOMPARE(writeEntry(fixture.settings(), service, "shared", QByteArray(200, 'a')).errorString, QString());
    QCOMPARE(writeEntry(fixture.settings(), otherService, "shared", QByteArray(200, 'b')).errorString, QString());
    QCOMPARE(readEntry(fixture.settings(), otherService, "shared").data, QByteArray(200, 'b'));
    const JobResult earlier = readEntry(fixture.settings(), service, "shared");
    QCOMPARE(earlier.error, OperationFailed);
    QCOMPARE(earlier.errorString, QStringLiteral("Could not decrypt data"));

    // A group per service keeps them apart.
    fixture.settings()->beginGroup(service);
    QCOMPARE(writeEntry(fixture.settings(), service, "shared", "mine").errorString, QString());
    fixture.settings()->endGroup();
    fixture.settings()->beginGroup(otherService);
    QCOMPARE(writeEntry(fixture.settings(), otherService, "shared", "theirs").errorString, QString());
    fixture.settings()->endGroup();
    fixture.settings()->beginGroup(service);
    QCOMPARE(readEntry(fixture.settings(), service, "shared").data, QByteArray("mine"));
    fixture.settings()->endGroup();
}

QTEST_GUILESS_MAIN(TestBackendNames)
#include "tst_backendnames.moc"
