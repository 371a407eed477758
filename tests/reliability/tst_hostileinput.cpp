// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <jobrunner.h>

#include <pantrellehost/hostplatform.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString service = QStringLiteral("org.pantrelle.hostile");
const QString otherService = QStringLiteral("org.pantrelle.bystander");
const QString bystanderKey = QStringLiteral("bystander");
const QByteArray bystanderValue("the bystander's secret");
const QString entryMissing = QStringLiteral("Entry not found");
const QString keyPairUnreadable = QStringLiteral("Could not retrieve private key from keystore");
const QString undecryptable = QStringLiteral("Could not decrypt data");

// What is done to an entry's stored state between its write and its read.
enum class Damage {
    GarbageSettingsFile,
    HandEditedSettingsFile,
    DataAsString,
    DataAsNumber,
    DataAsStringList,
    DataEmpty,
    DataInvalid,
    DataCutShort,
    ModeString,
    ModeAsNumber,
    ModeMissing,
    EntryFileTruncated,
    EntryFileEmptied,
    EntryFileOfAnotherAlias,
    EntryFileGarbage,
    EntryFileRemoved,
};

QByteArray garbage(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

bool replaceFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void oddEntries_data();
    void oddEntries();
    void damagedStoredState_data();
    void damagedStoredState();
    void similarKeysStayApart_data();
    void similarKeysStayApart();

private:
    QString path(const QString &name) const { return directory->filePath(name); }
    QStringList keyStoreFiles() const;
    void writeBystanders();
    void verifyBystanders(bool sameFileSurvives);

    std::unique_ptr<QTemporaryDir> directory;
    std::unique_ptr<QSettings> settings;
};

void TestHostileInput::init()
{
    directory = std::make_unique<QTemporaryDir>();
    QVERIFY(directory->isValid());
    PantrelleHost::setKeyStoreLocation(path(QStringLiteral("keystore")));
    settings = std::make_unique<QSettings>(path(QStringLiteral("entries.ini")), QSettings::IniFormat);
}

void TestHostileInput::cleanup()
{
    settings.reset();
    directory.reset();
}

QStringList TestHostileInput::keyStoreFiles() const
{
    return QDir(path(QStringLiteral("keystore"))).entryList({QStringLiteral("*.key")}, QDir::Files, QDir::Name);
}

// One entry beside the one under test, in its settings file, and one in another file.
void TestHostileInput::writeBystanders()
{
    QCOMPARE(writeEntry(settings.get(), service, bystanderKey, bystanderValue).errorString, QString());
    QSettings other(path(QStringLiteral("other.ini")), QSettings::IniFormat);
    QCOMPARE(writeEntry(&other, otherService, bystanderKey, bystanderValue).errorString, QString());
}

void TestHostileInput::verifyBystanders(bool sameFileSurvives)
{
    QSettings other(path(QStringLiteral("other.ini")), QSettings::IniFormat);
    QCOMPARE(readEntry(&other, otherService, bystanderKey).data, bystanderValue);
    if (!sameFileSurvives)
        return;
    QSettings fresh(path(QStringLiteral("entries.ini")), QSettings::IniFormat);
    const JobResult read = readEntry(&fresh, service, bystanderKey);
    QCOMPARE(read.errorString, QString());
    QCOMPARE(read.data, bystanderValue);
}

void TestHostileInput::oddEntries_data()
{
    QTest::addColumn<QString>("entryService");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<bool>("serviceSettings"); // the service's own settings rather than the test's file
    QTest::addColumn<int>("writeError");
    QTest::addColumn<QString>("writeMessage");
    QTest::addColumn<QString>("removalMessage");

    const QByteArray secret("s3cret");
    const QString key = QStringLiteral("key");
    QTest::newRow("empty service") << QString() << key << secret << false << false << 0 << QString() << QString();
    // Without an organisation QSettings has no file to write.
    QTest::newRow("empty service, own settings")
        << QString() << key << secret << false << true << int(Pantrelle::AccessError)
        << QStringLiteral("Could not store data in settings: access error")
        << QStringLiteral("Could not delete data from settings: access error");
    QTest::newRow("empty key") << service << QString() << secret << false << false << 0 << QString() << QString();
    QTest::newRow("slash in key") << service << QStringLiteral("a/b") << secret << false << false << 0 << QString() << QString();
    QTest::newRow("slash in service") << QStringLiteral("org/x") << key << secret << false << false << 0 << QString() << QString();
    QTest::newRow("backslash in key") << service << QStringLiteral("a\\b") << secret << false << false << 0 << QString() << QString();
    QTest::newRow("backslash in service") << QStringLiteral("org\\x") << key << secret << false << false << 0
                                          << QString() << QString();
    QTest::newRow("dot dot key") << service << QStringLiteral("../..") << secret << false << false << 0 << QString() << QString();
    QTest::newRow("dot dot service, own settings") << QStringLiteral("../x") << key << secret << false << true << 0
                                                   << QString() << QString();
    QTest::newRow("spaces") << QStringLiteral(" my service ") << QStringLiteral(" my key ") << secret << false << false
                            << 0 << QString() << QString();
    QTest::newRow("equals and semicolon") << QStringLiteral("a=b;c") << QStringLiteral("k=v;w") << secret << false
                                          << false << 0 << QString() << QString();
    QTest::newRow("equals and semicolon, own settings") << QStringLiteral("a=b;c") << QStringLiteral("k=v;w") << secret
                                                        << false << true << 0 << QString() << QString();
    QTest::newRow("4 KB key") << service << QString(4096, QLatin1Char('k')) << secret << false << false << 0
                              << QString() << QString();
    QTest::newRow("non-BMP characters") << QStringLiteral("\U0001D11E music") << QStringLiteral("\U0001F511 key")
                                        << QStringLiteral("\U0001F600").toUtf8() << false << false << 0 << QString() << QString();
    QTest::newRow("NUL in key") << service << QString::fromUtf8("a\0b", 3) << secret << false << false << 0
                                << QString() << QString();
    QTest::newRow("NUL in service") << QString::fromUtf8("org\0x", 5) << key << secret << false << false << 0
                                    << QString() << QString();
    QTest::newRow("text of 0 bytes") << service << key << QByteArray("") << false << false << 0 << QString() << QString();
    QTest::newRow("text of 1 byte") << service << key << QByteArray("x") << false << false << 0 << QString() << QString();
    QTest::newRow("text of 245 bytes") << service << key << QByteArray(245, 'x') << false << false << 0 << QString() << QString();
    QTest::newRow("text of 246 bytes") << service << key << QByteArray(246, 'x') << false << false << 0 << QString() << QString();
    QTest::newRow("1 MB binary") << service << key << garbage(1 << 20, 1) << true << false << 0 << QString() << QString();
    QTest::newRow("1 MB and one byte binary")
        << service << key << garbage((1 << 20) + 1, 2) << true << false << int(Pantrelle::OperationFailed)
        << QStringLiteral("Data too large: an entry holds at most 1 MB (1048576 bytes)") << QString();
}

// Each entry either round-trips or is refused with a code and a message; either way it leaves
// the entries around it alone.
void TestHostileInput::oddEntries()
{
    QFETCH(QString, entryService);
    QFETCH(QString, key);
    QFETCH(QByteArray, data);
    QFETCH(bool, binary);
    QFETCH(bool, serviceSettings);
    QFETCH(int, writeError);
    QFETCH(QString, writeMessage);
    QFETCH(QString, removalMessage);
    writeBystanders();
    QSettings *entrySettings = serviceSettings ? nullptr : settings.get();

    const JobResult write = binary ? writeEntry(entrySettings, entryService, key, data)
                                   : writeTextEntry(entrySettings, entryService, key, QString::fromUtf8(data));
    QCOMPARE(write.finishedCount, 1);
    QCOMPARE(int(write.error), writeError);
    QCOMPARE(write.errorString, writeMessage);

    const JobResult read = readEntry(entrySettings, entryService, key);
    QCOMPARE(read.finishedCount, 1);
    if (writeError == Pantrelle::NoError) {
        QCOMPARE(read.errorString, QString());
        QVERIFY(read.data == data);
    } else {
        QCOMPARE(read.errorString, entryMissing);
    }
    verifyBystanders(true);

    const JobResult removal = deleteEntry(entrySettings, entryService, key);
    QCOMPARE(removal.finishedCount, 1);
    QCOMPARE(removal.errorString, removalMessage);
    const JobResult afterRemoval = readEntry(entrySettings, entryService, key);
    QCOMPARE(int(afterRemoval.error), int(Pantrelle::EntryNotFound));
    verifyBystanders(true);
}

void TestHostileInput::damagedStoredState_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<QVariant>("storedValue"); // what the damage stores, where it stores one
    QTest::addColumn<int>("readError");
    QTest::addColumn<QString>("readMessage");
    QTest::addColumn<bool>("wholeFile"); // the damage hits every entry of the settings file

    const int noError = Pantrelle::NoError;
    const int notFound = Pantrelle::EntryNotFound;
    const int accessError = Pantrelle::AccessError;
    const int failed = Pantrelle::OperationFailed;
    const QVariant none;
    QTest::newRow("settings file of random bytes")
        << int(Damage::GarbageSettingsFile) << none << notFound << entryMissing << true;
    QTest::newRow("settings file edited by hand")
        << int(Damage::HandEditedSettingsFile) << none << notFound << entryMissing << true;
    QTest::newRow("data as a string")
        << int(Damage::DataAsString) << QVariant(QStringLiteral("not a payload")) << failed << undecryptable << false;
    QTest::newRow("data as a number") << int(Damage::DataAsNumber) << QVariant(42) << failed << undecryptable << false;
    QTest::newRow("data as a string list")
        << int(Damage::DataAsStringList) << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}) << failed
        << undecryptable << false;
    QTest::newRow("data empty") << int(Damage::DataEmpty) << QVariant(QByteArray("")) << failed << undecryptable
                                << false;
    QTest::newRow("data invalid") << int(Damage::DataInvalid) << none << failed << undecryptable << false;
    QTest::newRow("data cut short") << int(Damage::DataCutShort) << none << failed << undecryptable << false;
    for (const char *mode : {"text", "TEXT", "binary", "Binary ", "0", "3", "", "Text\n"}) {
        QTest::addRow("mode string \"%s\"", mode)
            << int(Damage::ModeString) << QVariant(QString::fromLatin1(mode)) << noError << QString() << false;
    }
    QTest::newRow("mode as a number") << int(Damage::ModeAsNumber) << QVariant(7) << noError << QString() << false;
    QTest::newRow("mode missing") << int(Damage::ModeMissing) << none << noError << QString() << false;
    QTest::newRow("entry file truncated")
        << int(Damage::EntryFileTruncated) << none << accessError << keyPairUnreadable << false;
    QTest::newRow("entry file emptied")
        << int(Damage::EntryFileEmptied) << none << accessError << keyPairUnreadable << false;
    QTest::newRow("entry file of another alias")
        << int(Damage::EntryFileOfAnotherAlias) << none << accessError << keyPairUnreadable << false;
    QTest::newRow("entry file of random bytes")
        << int(Damage::EntryFileGarbage) << none << accessError << keyPairUnreadable << false;
    QTest::newRow("entry file removed")
        << int(Damage::EntryFileRemoved) << none << accessError << keyPairUnreadable << false;
}

// A damaged entry reads as a clear error (or, for an odd mode, as its data), and a delete
// followed by a write brings it back; the other entries never notice.
void TestHostileInput::damagedStoredState()
{
    QFETCH(int, damage);
    QFETCH(QVariant, storedValue);
    QFETCH(int, readError);
    QFETCH(QString, readMessage);
    QFETCH(bool, wholeFile);
    const QString key = QStringLiteral("victim");
    const QByteArray secret("the victim's secret");
    writeBystanders();
    const QStringList filesBefore = keyStoreFiles();
    QCOMPARE(writeEntry(settings.get(), service, key, secret).errorString, QString());
    QStringList newFiles = keyStoreFiles();
    for (const QString &file : filesBefore)
        newFiles.removeOne(file);
    QCOMPARE(newFiles.size(), 1);
    const QString entryFile = path(QStringLiteral("keystore/") + newFiles.first());
    const QString bystanderFile = path(QStringLiteral("keystore/") + filesBefore.first());
    const QString settingsFile = settings->fileName();
    settings.reset();

    switch (Damage(damage)) {
    case Damage::GarbageSettingsFile:
        QVERIFY(replaceFile(settingsFile, garbage(4096, 3)));
        break;
    case Damage::HandEditedSettingsFile:
        QVERIFY(replaceFile(settingsFile, "[General\nvictim/data=@ByteArray(\\x\nvictim/type=@Variant(\\0\\0\n"
                                          "= = =\n[]\n\\\\\\\n%%%%\n"));
        break;
    case Damage::DataAsString:
    case Damage::DataAsNumber:
    case Damage::DataAsStringList:
    case Damage::DataEmpty:
    case Damage::DataInvalid:
        QSettings(settingsFile, QSettings::IniFormat).setValue(key + QStringLiteral("/data"), storedValue);
        break;
    case Damage::DataCutShort: {
        QSettings edited(settingsFile, QSettings::IniFormat);
        edited.setValue(key + QStringLiteral("/data"), edited.value(key + QStringLiteral("/data")).toByteArray().left(100));
        break;
    }
    case Damage::ModeString:
    case Damage::ModeAsNumber:
        QSettings(settingsFile, QSettings::IniFormat).setValue(key + QStringLiteral("/type"), storedValue);
        break;
    case Damage::ModeMissing:
        QSettings(settingsFile, QSettings::IniFormat).remove(key + QStringLiteral("/type"));
        break;
    case Damage::EntryFileTruncated:
        QVERIFY(replaceFile(entryFile, fileContent(entryFile).left(300)));
        break;
    case Damage::EntryFileEmptied:
        QVERIFY(replaceFile(entryFile, QByteArray()));
        break;
    case Damage::EntryFileOfAnotherAlias:
        QVERIFY(replaceFile(entryFile, fileContent(bystanderFile)));
        break;
    case Damage::EntryFileGarbage:
        QVERIFY(replaceFile(entryFile, garbage(1500, 4)));
        break;
    case Damage::EntryFileRemoved:
        QVERIFY(QFile::remove(entryFile));
        break;
    }
    settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);

    if (readError == Pantrelle::NoError)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Unexpected mode string")));
    const JobResult read = readEntry(settings.get(), service, key);
    QCOMPARE(read.finishedCount, 1);
    QCOMPARE(int(read.error), readError);
    QCOMPARE(read.errorString, readMessage);
    if (readError == Pantrelle::NoError)
        QCOMPARE(read.data, secret);
    verifyBystanders(!wholeFile);

    // A file QSettings cannot parse takes no more writes (the store skips them), and a garbled
    // one keeps its garbage: either way the user removes it.
    if (wholeFile)
        QVERIFY(QFile::remove(settingsFile));
    settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    QCOMPARE(deleteEntry(settings.get(), service, key).errorString, QString());
    QCOMPARE(writeEntry(settings.get(), service, key, secret).errorString, QString());
    const JobResult repaired = readEntry(settings.get(), service, key);
    QCOMPARE(repaired.errorString, QString());
    QCOMPARE(repaired.data, secret);
    verifyBystanders(!wholeFile);
}

void TestHostileInput::similarKeysStayApart_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("secondRefused");
    QTest::newRow("slash and backslash") << QStringLiteral("a/b") << QStringLiteral("a\\b") << false;
    // QSettings folds repeated, leading and trailing slashes of a key, while the key alias keeps
    // them: the second would take the first one's settings values, so it is refused.
    QTest::newRow("double slash") << QStringLiteral("a/b") << QStringLiteral("a//b") << true;
    QTest::newRow("leading slash") << QStringLiteral("a") << QStringLiteral("/a") << true;
    QTest::newRow("trailing slash") << QStringLiteral("a") << QStringLiteral("a/") << true;
    QTest::newRow("NUL") << QStringLiteral("a") << QString::fromUtf8("a\0", 2) << false;
    QTest::newRow("case") << QStringLiteral("a") << QStringLiteral("A") << false;
    QTest::newRow("equals") << QStringLiteral("a") << QStringLiteral("a=") << false;
}

void TestHostileInput::similarKeysStayApart()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, secondRefused);
    QCOMPARE(writeEntry(settings.get(), service, first, "first").errorString, QString());
    const JobResult writeSecond = writeEntry(settings.get(), service, second, "second");
    QCOMPARE(writeSecond.error == Pantrelle::OperationFailed, secondRefused);
    const JobResult readFirst = readEntry(settings.get(), service, first);
    QCOMPARE(readFirst.errorString, QString());
    QCOMPARE(readFirst.data, QByteArray("first"));
    if (secondRefused)
        return;
    QCOMPARE(writeSecond.errorString, QString());
    const JobResult readSecond = readEntry(settings.get(), service, second);
    QCOMPARE(readSecond.errorString, QString());
    QCOMPARE(readSecond.data, QByteArray("second"));
}

QTEST_GUILESS_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
