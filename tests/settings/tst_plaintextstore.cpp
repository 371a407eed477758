// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "job_p.h"
#include "settings/plaintextstore_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Pantrelle;

namespace {

QStringList criticalMessages;

void recordCriticalMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg)
        criticalMessages.append(QString::fromLatin1(context.category) + QLatin1String(": ") + message);
}

// Records the critical messages written while it lives.
class CriticalMessageRecorder
{
public:
    CriticalMessageRecorder()
        : previousHandler(qInstallMessageHandler(recordCriticalMessages))
    {
        criticalMessages.clear();
    }
    ~CriticalMessageRecorder() { qInstallMessageHandler(previousHandler); }

    QStringList messages() const { return criticalMessages; }

private:
    const QtMessageHandler previousHandler;
};

enum class BadStatus { Access, Format };

// The kinds of save a store makes.
enum class Save { Write, Remove, Restore };

} // namespace

Q_DECLARE_METATYPE(BadStatus)
Q_DECLARE_METATYPE(Save)

class TestPlainTextStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void writeThenRead_data();
    void writeThenRead();
    void modeStrings_data();
    void modeStrings();
    void modeToStringOfUnknownMode();
    void missingData();
    void containsLooksAtDataOnly_data();
    void containsLooksAtDataOnly();
    void removeDeletesBothValues();
    void removeKeepsEntriesBelow();
    void writeDropsStagedValues();
    void entryKeysAndRemoveEntries();
    void entryKeysOfBadSettingsAreReported_data();
    void entryKeysOfBadSettingsAreReported();
    void failedSyncIsReported_data();
    void failedSyncIsReported();
    void badStatusStoresNothingButIsReported_data();
    void badStatusStoresNothingButIsReported();
    void suppliedSettingsStayTheCallers();
    void ownSettingsBelongToTheService();
    void everySaveIsLaterThanTheFileItReplaces_data();
    void everySaveIsLaterThanTheFileItReplaces();

private:
    QString settingsPath() const;
    std::unique_ptr<QSettings> openSettings(const QString &path) const;
    std::unique_ptr<QSettings> openBadSettings(BadStatus status) const;

    std::unique_ptr<QTemporaryDir> userSettingsDir;
    std::unique_ptr<QTemporaryDir> dir;
};

void TestPlainTextStore::initTestCase()
{
    // Settings the store opens for itself land here, never among the user's own.
    userSettingsDir = std::make_unique<QTemporaryDir>();
    QVERIFY(userSettingsDir->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettingsDir->path());
}

void TestPlainTextStore::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

QString TestPlainTextStore::settingsPath() const
{
    return dir->filePath(QStringLiteral("settings.ini"));
}

std::unique_ptr<QSettings> TestPlainTextStore::openSettings(const QString &path) const
{
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Settings whose status is already bad and which hold the entry "present" in memory.
std::unique_ptr<QSettings> TestPlainTextStore::openBadSettings(BadStatus status) const
{
    std::unique_ptr<QSettings> settings;
    if (status == BadStatus::Format) {
        QFile file(settingsPath());
        if (!file.open(QIODevice::WriteOnly) || file.write("[unterminated section\nx=1\n") < 0)
            return nullptr;
        file.close();
        settings = openSettings(settingsPath());
        settings->setValue(QStringLiteral("present/data"), QByteArray("payload"));
    } else {
        // A regular file where the settings' directory should be; unlike file modes, this
        // stops root as well.
        QFile blocker(dir->filePath(QStringLiteral("blocker")));
        if (!blocker.open(QIODevice::WriteOnly))
            return nullptr;
        blocker.close();
        settings = openSettings(dir->filePath(QStringLiteral("blocker/settings.ini")));
        settings->setValue(QStringLiteral("present/data"), QByteArray("payload"));
        settings->sync();
    }
    return settings;
}

void TestPlainTextStore::writeThenRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("storedMode");
    QTest::newRow("text") << "mail" << QByteArray("gr\xc3\xbc\xc3\x9f") << int(DataMode::Text) << "Text";
    QTest::newRow("binary with zero bytes")
        << "mail" << QByteArray("\x00\x01\xff\x00", 4) << int(DataMode::Binary) << "Binary";
    QTest::newRow("empty") << "mail" << QByteArray("") << int(DataMode::Binary) << "Binary";
    QTest::newRow("key with groups") << "accounts/work/imap" << QByteArray("x") << int(DataMode::Text) << "Text";
}

void TestPlainTextStore::writeThenRead()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, data);
    QFETCH(int, mode);
    QFETCH(QString, storedMode);

    {
        const auto settings = openSettings(settingsPath());
        PlainTextStore store(QStringLiteral("service"), settings.get());
        store.write(key, data, DataMode(mode));
        QCOMPARE(store.error(), NoError);
        QVERIFY(store.errorString().isNull());
    }

    // Read back through a new settings object: write() must have reached the file.
    const auto settings = openSettings(settingsPath());
    QCOMPARE(settings->value(key + QLatin1String("/type")), QVariant(storedMode));
    QCOMPARE(settings->value(key + QLatin1String("/data")), QVariant(data));

    PlainTextStore store(QStringLiteral("service"), settings.get());
    QVERIFY(store.contains(key));
    QCOMPARE(store.readData(key), data);
    QCOMPARE(store.error(), NoError);
    QCOMPARE(int(store.readMode(key)), mode);
    QCOMPARE(store.error(), NoError);
    QVERIFY(store.errorString().isNull());
}

void TestPlainTextStore::modeStrings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("log");
    const QStringList silent;
    QTest::newRow("word Text") << QVariant("Text") << int(DataMode::Text) << int(NoError) << silent;
    QTest::newRow("word Binary") << QVariant("Binary") << int(DataMode::Binary) << int(NoError) << silent;
    QTest::newRow("numeric 1") << QVariant("1") << int(DataMode::Text) << int(NoError) << silent;
    QTest::newRow("numeric 2") << QVariant("2") << int(DataMode::Binary) << int(NoError) << silent;
    QTest::newRow("numeric 0") << QVariant("0") << int(DataMode::Text) << int(NoError)
                               << QStringList({"default: Unexpected mode string '0'"});
    QTest::newRow("lower case") << QVariant("binary") << int(DataMode::Text) << int(NoError)
                                << QStringList({"default: Unexpected mode string 'binary'"});
    QTest::newRow("empty") << QVariant("") << int(DataMode::Text) << int(NoError)
                           << QStringList({"default: Unexpected mode string ''"});
    QTest::newRow("missing") << QVariant() << int(DataMode::Text) << int(EntryNotFound)
                             << QStringList({"default: Unexpected mode string ''"});
}

void TestPlainTextStore::modeStrings()
{
    QFETCH(QVariant, stored);
    QFETCH(int, mode);
    QFETCH(int, error);
    QFETCH(QStringList, log);

    const auto settings = openSettings(settingsPath());
    if (stored.isValid())
        settings->setValue(QStringLiteral("mail/type"), stored);
    PlainTextStore store(QStringLiteral("service"), settings.get());

    const CriticalMessageRecorder recorder;
    QCOMPARE(int(store.readMode(QStringLiteral("mail"))), mode);
    QCOMPARE(recorder.messages(), log);
    QCOMPARE(int(store.error()), error);
}

void TestPlainTextStore::modeToStringOfUnknownMode()
{
    QVERIFY(JobPrivate::modeToString(JobPrivate::Mode(2)).isNull());
}

void TestPlainTextStore::missingData()
{
    const auto settings = openSettings(settingsPath());
    settings->setValue(QStringLiteral("present/data"), QByteArray("payload"));
    PlainTextStore store(QStringLiteral("service"), settings.get());

    QVERIFY(store.readData(QStringLiteral("absent")).isNull());
    QCOMPARE(store.error(), EntryNotFound);
    QCOMPARE(store.errorString(), QStringLiteral("Entry not found"));

    QCOMPARE(store.readData(QStringLiteral("present")), QByteArray("payload"));
    QCOMPARE(store.error(), NoError);
    QVERIFY(store.errorString().isNull());
}

void TestPlainTextStore::containsLooksAtDataOnly_data()
{
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<bool>("contains");
    QTest::newRow("only data") << "mail/data" << true;
    QTest::newRow("only type") << "mail/type" << false;
    QTest::newRow("another key") << "mailbox/data" << false;
}

void TestPlainTextStore::containsLooksAtDataOnly()
{
    QFETCH(QString, storedValue);
    QFETCH(bool, contains);

    const auto settings = openSettings(settingsPath());
    settings->setValue(storedValue, QStringLiteral("Text"));
    PlainTextStore store(QStringLiteral("service"), settings.get());
    store.readData(QStringLiteral("absent"));

    QCOMPARE(store.contains(QStringLiteral("mail")), contains);
    QCOMPARE(store.error(), EntryNotFound);
    QCOMPARE(store.errorString(), QStringLiteral("Entry not found"));
}

void TestPlainTextStore::removeDeletesBothValues()
{
    {
        const auto settings = openSettings(settingsPath());
        PlainTextStore store(QStringLiteral("service"), settings.get());
        store.write(QStringLiteral("mail"), QByteArray("payload"), DataMode::Binary);
        store.write(QStringLiteral("news"), QByteArray("other"), DataMode::Binary);
        store.remove(QStringLiteral("mail"));
        QCOMPARE(store.error(), NoError);
        store.remove(QStringLiteral("never written"));
        QCOMPARE(store.error(), NoError);
        QVERIFY(store.errorString().isNull());
    }

    const auto settings = openSettings(settingsPath());
    QCOMPARE(settings->allKeys(), QStringList({"news/data", "news/type"}));
}

// QSettings removes a key with the keys below it, which are other entries' values.
void TestPlainTextStore::removeKeepsEntriesBelow()
{
    {
        const auto settings = openSettings(settingsPath());
        PlainTextStore store(QStringLiteral("service"), settings.get());
        for (const char *key : {"a", "a/type", "a/stagedData"})
            store.write(QString::fromLatin1(key), QByteArray(key), DataMode::Binary);
        store.restore(QStringLiteral("a"), {QStringLiteral("Binary"), QByteArray("a"), QStringLiteral("KeyStoreAesGcm:Binary"),
                                            QByteArray("staged")});
        store.remove(QStringLiteral("a"));
        QCOMPARE(store.error(), NoError);
    }
    const auto settings = openSettings(settingsPath());
    QCOMPARE(settings->allKeys(),
             QStringList({"a/stagedData/data", "a/stagedData/type", "a/type/data", "a/type/type"}));
    PlainTextStore store(QStringLiteral("service"), settings.get());
    QCOMPARE(store.readData(QStringLiteral("a/type")), QByteArray("a/type"));
    QCOMPARE(store.readData(QStringLiteral("a/stagedData")), QByteArray("a/stagedData"));
}

// What a move staged belongs to the value it moves; a write of a new value drops it.
void TestPlainTextStore::writeDropsStagedValues()
{
    const auto settings = openSettings(settingsPath());
    PlainTextStore store(QStringLiteral("service"), settings.get());
    const PlainTextStore::StoredValues staged{QStringLiteral("Text"), QByteArray("old"),
                                              QStringLiteral("KeyStoreAesGcm:Text"), QByteArray("aside")};
    store.restore(QStringLiteral("mail"), staged);
    const PlainTextStore::StoredValues stored = store.storedValues(QStringLiteral("mail"));
    QCOMPARE(stored.stagedType, staged.stagedType);
    QCOMPARE(stored.stagedData.toByteArray(), QByteArray("aside"));
    QCOMPARE(store.entryKeys(), QStringList{QStringLiteral("mail")});

    store.write(QStringLiteral("mail"), QByteArray("new"), DataMode::Text);
    QCOMPARE(store.error(), NoError);
    QCOMPARE(settings->allKeys(), QStringList({"mail/data", "mail/type"}));
}

// The keys come back as the settings keep them, and one removal of several writes them all out.
void TestPlainTextStore::entryKeysAndRemoveEntries()
{
    {
        const auto settings = openSettings(settingsPath());
        settings->setValue(QStringLiteral("app/window/size"), 3);
        PlainTextStore store(QStringLiteral("service"), settings.get());
        for (const char *key : {"mail", "", "a//b/", "x/general", "only/type"})
            store.write(QString::fromLatin1(key), QByteArray("payload"), DataMode::Binary);
        settings->remove(QStringLiteral("only/type/data"));
        QStringList keys = store.entryKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({"", "a/b", "mail", "x/general"}));
        QCOMPARE(store.error(), NoError);
        store.removeEntries({"mail", "", "a/b"});
        QCOMPARE(store.error(), NoError);
    }
    const auto settings = openSettings(settingsPath());
    QCOMPARE(settings->allKeys(),
             QStringList({"app/window/size", "only/type/type", "x/general/data", "x/general/type"}));
}

void TestPlainTextStore::entryKeysOfBadSettingsAreReported_data()
{
    QTest::addColumn<BadStatus>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("access error") << BadStatus::Access << int(AccessError)
                                  << "Could not read data from settings: access error";
    QTest::newRow("format error") << BadStatus::Format << int(OperationFailed)
                                  << "Could not read data from settings: format error";
}

// Settings that failed may not show every entry; an incomplete list must not pass for the whole.
void TestPlainTextStore::entryKeysOfBadSettingsAreReported()
{
    QFETCH(BadStatus, status);
    QFETCH(int, error);
    QFETCH(QString, message);
    const auto settings = openBadSettings(status);
    QVERIFY(settings);
    PlainTextStore store(QStringLiteral("service"), settings.get());
    QCOMPARE(store.entryKeys(), QStringList());
    QCOMPARE(int(store.error()), error);
    QCOMPARE(store.errorString(), message);
}

void TestPlainTextStore::failedSyncIsReported_data()
{
    QTest::addColumn<bool>("removing");
    QTest::addColumn<QString>("message");
    QTest::newRow("write") << false << "Could not store data in settings: access error";
    QTest::newRow("remove") << true << "Could not delete data from settings: access error";
}

void TestPlainTextStore::failedSyncIsReported()
{
    QFETCH(bool, removing);
    QFETCH(QString, message);

    QFile blocker(dir->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto settings = openSettings(dir->filePath(QStringLiteral("blocker/settings.ini")));
    QCOMPARE(settings->status(), QSettings::NoError);
    // Something left to persist, or sync() has nothing to write and cannot fail.
    settings->setValue(QStringLiteral("news/data"), QByteArray("other"));

    PlainTextStore store(QStringLiteral("service"), settings.get());
    if (removing)
        store.remove(QStringLiteral("mail"));
    else
        store.write(QStringLiteral("mail"), QByteArray("payload"), DataMode::Text);
    QCOMPARE(store.error(), AccessError);
    QCOMPARE(store.errorString(), message);
}

void TestPlainTextStore::badStatusStoresNothingButIsReported_data()
{
    QTest::addColumn<BadStatus>("status");
    QTest::addColumn<bool>("removing");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("write, access error") << BadStatus::Access << false << int(AccessError)
                                         << "Could not store data in settings: access error";
    QTest::newRow("remove, access error") << BadStatus::Access << true << int(AccessError)
                                          << "Could not delete data from settings: access error";
    QTest::newRow("write, format error") << BadStatus::Format << false << int(OperationFailed)
                                         << "Could not store data in settings: format error";
    QTest::newRow("remove, format error") << BadStatus::Format << true << int(OperationFailed)
                                          << "Could not delete data from settings: format error";
}

void TestPlainTextStore::badStatusStoresNothingButIsReported()
{
    QFETCH(BadStatus, status);
    QFETCH(bool, removing);
    QFETCH(int, error);
    QFETCH(QString, message);

    const auto settings = openBadSettings(status);
    QVERIFY(settings);
    QVERIFY(settings->status() != QSettings::NoError);
    const QStringList keysBefore = settings->allKeys();

    PlainTextStore store(QStringLiteral("service"), settings.get());
    if (removing)
        store.remove(QStringLiteral("present"));
    else
        store.write(QStringLiteral("absent"), QByteArray("payload"), DataMode::Binary);

    QCOMPARE(int(store.error()), error);
    QCOMPARE(store.errorString(), message);
    QCOMPARE(settings->allKeys(), keysBefore);
    QVERIFY(keysBefore.contains(QStringLiteral("present/data")));
}

void TestPlainTextStore::suppliedSettingsStayTheCallers()
{
    QPointer<QSettings> settings(new QSettings(settingsPath(), QSettings::IniFormat));
    {
        PlainTextStore store(QStringLiteral("service"), settings);
        store.write(QStringLiteral("mail"), QByteArray("payload"), DataMode::Binary);
    }
    QVERIFY(!settings.isNull());
    QVERIFY(settings->contains(QStringLiteral("mail/data")));
    delete settings;
}

void TestPlainTextStore::ownSettingsBelongToTheService()
{
    const QString service = QStringLiteral("org.example.mail");
    {
        PlainTextStore store(service, nullptr);
        store.write(QStringLiteral("mail"), QByteArray("payload"), DataMode::Binary);
        QCOMPARE(store.error(), NoError);
    }

    QSettings serviceSettings(service, QString());
    QVERIFY(serviceSettings.fileName().startsWith(userSettingsDir->path()));
    QCOMPARE(serviceSettings.value(QStringLiteral("mail/data")), QVariant(QByteArray("payload")));
    QCOMPARE(serviceSettings.value(QStringLiteral("mail/type")), QVariant(QStringLiteral("Binary")));
}

void TestPlainTextStore::everySaveIsLaterThanTheFileItReplaces_data()
{
    QTest::addColumn<Save>("save");
    QTest::newRow("write") << Save::Write;
    QTest::newRow("remove") << Save::Remove;
    QTest::newRow("restore") << Save::Restore;
}

// QSettings reads a file again only when its size or its time in milliseconds changed, so each
// save must leave a time of its own, even where the clock has not reached the replaced file's:
// as after a save in the same millisecond, or one that a save before had moved on.
void TestPlainTextStore::everySaveIsLaterThanTheFileItReplaces()
{
    QFETCH(Save, save);
    const auto settings = openSettings(settingsPath());
    PlainTextStore store(QStringLiteral("service"), settings.get());
    store.write(QStringLiteral("mail"), QByteArray("payload"), DataMode::Binary);
    const PlainTextStore::StoredValues values = store.storedValues(QStringLiteral("mail"));

    const qint64 replacedTime = QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(replacedTime / 1000), long(replacedTime % 1000) * 1000000}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(settingsPath()).constData(), times, 0), 0);
    QCOMPARE(QFileInfo(settingsPath()).lastModified().toMSecsSinceEpoch(), replacedTime);

    switch (save) {
    case Save::Write:
        store.write(QStringLiteral("mail"), QByteArray("payload"), DataMode::Binary);
        break;
    case Save::Remove:
        store.remove(QStringLiteral("mail"));
        break;
    case Save::Restore:
        store.restore(QStringLiteral("mail"), values);
        break;
    }
    QCOMPARE(store.error(), NoError);
    QCOMPARE(QFileInfo(settingsPath()).lastModified().toMSecsSinceEpoch(), replacedTime + 1);
}

QTEST_GUILESS_MAIN(TestPlainTextStore)

#include "tst_plaintextstore.moc"
