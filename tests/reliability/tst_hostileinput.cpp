// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <jobrunner.h>

#include <pantrellehost/hostplatform.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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
const QString serviceRefused =
    QStringLiteral("Service not supported: its name gives no settings file inside the configuration directory");
// The services' own settings live three folders down the test's directory, so that a name which
// climbs out of them still lands where the test sees it.
const QString configDirectory = QStringLiteral("a/b/c/config");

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
    void serviceSettingsStayInside_data();
    void serviceSettingsStayInside();

private:
    QString path(const QString &name) const { return directory->filePath(name); }
    QStringList treeEntries() const;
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
    QVERIFY(QDir(directory->path()).mkpath(configDirectory));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path(configDirectory));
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

// Every file and folder under the test's directory, relative to it.
QStringList TestHostileInput::treeEntries() const
{
    QStringList entries;
    QDirIterator it(directory->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(directory->path()).relativeFilePath(it.next()));
    entries.sort();
    return entries;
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
    QTest::newRow("empty key") << service << QString() << secret << false << false << 0 << QString() << QString();
    QTest::newRow("slash in key") << service << QStringLiteral("a/b") << secret << false << false << 0 << QString() << QString();
    QTest::newRow("slash in service") << QStringLiteral("org/x") << key << secret << false << false << 0 << QString() << QString();
    QTest::newRow("backslash in key") << service << QStringLiteral("a\\b") << secret << false << false << 0 << QString() << QString();
    QTest::newRow("backslash in service") << QStringLiteral("org\\x") << key << secret << false << false << 0
                                          << QString() << QString();
    QTest::newRow("dot dot key") << service << QStringLiteral("../..") << secret << false << false << 0 << QString() << QString();
    QTest::newRow("dot dot service") << QStringLiteral("../x") << key << secret << false << false << 0 << QString()
                                     << QString();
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

void TestHostileInput::serviceSettingsStayInside_data()
{
    QTest::addColumn<QString>("entryService");
    QTest::addColumn<QString>("settingsFile"); // relative to the configuration directory; empty: refused

    const QString refused;
    QTest::newRow("dot dot at the start") << QStringLiteral("../../../escape-svc") << refused;
    QTest::newRow("one dot dot at the start") << QStringLiteral("../x") << refused;
    QTest::newRow("dot dot in the middle, past the top") << QStringLiteral("a/../../b") << refused;
    QTest::newRow("dot dot in the middle, within") << QStringLiteral("a/../b") << QStringLiteral("b.conf");
    QTest::newRow("dot, then dot dot in the middle") << QStringLiteral("./../x") << refused;
    QTest::newRow("dot dot after a leading slash") << QStringLiteral("/../x") << refused;
    QTest::newRow("dot dot at the end, past the top") << QStringLiteral("../..") << refused;
    // Qt appends ".conf" to the last part, so a ".." there is the start of a file's name.
    QTest::newRow("dot dot at the end") << QStringLiteral("a/..") << QStringLiteral("a/...conf");
    QTest::newRow("dot, then dot dot at the end") << QStringLiteral("./..") << QStringLiteral("...conf");
    QTest::newRow("dot dot alone") << QStringLiteral("..") << QStringLiteral("...conf");
    QTest::newRow("backslash, not a separator") << QStringLiteral("..\\x") << QStringLiteral("..\\x.conf");
    QTest::newRow("empty") << QString() << refused;
    QTest::newRow("NUL") << QString::fromUtf8("a\0b", 3) << refused;
    // A file name holds 255 bytes, and QSettings's lock file adds ".conf.lock" to the last part:
    // beyond 245 bytes no settings file can be made at all.
    QTest::newRow("last part of 243 bytes") << QString(243, QLatin1Char('x'))
                                            << QString(243, QLatin1Char('x')) + QStringLiteral(".conf");
    QTest::newRow("last part of 246 bytes") << QString(246, QLatin1Char('x')) << refused;
    QTest::newRow("last part of 246 bytes in 123 characters") << QString(123, QChar(0xe9)) << refused;
    QTest::newRow("folder of 255 bytes") << QString(255, QLatin1Char('d')) + QStringLiteral("/x")
                                         << QString(255, QLatin1Char('d')) + QStringLiteral("/x.conf");
    QTest::newRow("folder of 256 bytes") << QString(256, QLatin1Char('d')) + QStringLiteral("/x") << refused;
    QTest::newRow("reverse domain") << QStringLiteral("org.example.mail") << QStringLiteral("org.example.mail.conf");
    QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("a/b.conf");
    QTest::newRow("leading slash") << QStringLiteral("/a") << QStringLiteral("a.conf");
    QTest::newRow("empty and dot parts") << QStringLiteral("a//./b") << QStringLiteral("a/b.conf");
    QTest::newRow("unicode") << QStringLiteral("\u00dcn\u00efc\u00f8d\u00e9 \U0001D11E")
                             << QStringLiteral("\u00dcn\u00efc\u00f8d\u00e9 \U0001D11E.conf");
    QTest::newRow("spaces") << QStringLiteral(" my service ") << QStringLiteral(" my service .conf");
}

// A service's own settings file never leaves the configuration directory: a name that would lead
// it out is refused by every job kind before anything is made, and a name that stays keeps its
// file where Qt has always put it. Given settings take any name, since there it names no file.
void TestHostileInput::serviceSettingsStayInside()
{
    QFETCH(QString, entryService);
    QFETCH(QString, settingsFile);
    const QString key = QStringLiteral("key");
    const QByteArray secret("s3cret");
    const QStringList treeBefore = treeEntries();

    const JobResult write = writeEntry(nullptr, entryService, key, secret);
    QCOMPARE(write.finishedCount, 1);
    if (settingsFile.isEmpty()) {
        QCOMPARE(int(write.error), int(Pantrelle::OperationFailed));
        QCOMPARE(write.errorString, serviceRefused);
        Pantrelle::ListPasswordsJob listing(entryService);
        listing.setAutoDelete(false);
        Pantrelle::DeleteAllPasswordsJob clearing(entryService);
        clearing.setAutoDelete(false);
        const JobResult others[] = {readEntry(nullptr, entryService, key), deleteEntry(nullptr, entryService, key),
                                    runJob(&listing), runJob(&clearing)};
        for (const JobResult &other : others) {
            QCOMPARE(other.finishedCount, 1);
            QCOMPARE(int(other.error), int(Pantrelle::OperationFailed));
            QCOMPARE(other.errorString, serviceRefused);
        }
        // No key pair, no settings file, no lock file, no folder.
        QCOMPARE(treeEntries(), treeBefore);

        QCOMPARE(writeEntry(settings.get(), entryService, key, secret).errorString, QString());
        const JobResult read = readEntry(settings.get(), entryService, key);
        QCOMPARE(read.errorString, QString());
        QCOMPARE(read.data, secret);
        return;
    }

    QCOMPARE(write.errorString, QString());
    QVERIFY(QFileInfo(path(configDirectory + QLatin1Char('/') + settingsFile)).isFile());
    for (const QString &entry : treeEntries()) {
        QVERIFY2(treeBefore.contains(entry) || entry.startsWith(configDirectory) || entry.startsWith(QLatin1String("keystore")),
                 qPrintable(entry));
    }
    const JobResult read = readEntry(nullptr, entryService, key);
    QCOMPARE(read.errorString, QString());
    QCOMPARE(read.data, secret);
    Pantrelle::ListPasswordsJob listing(entryService);
    listing.setAutoDelete(false);
    QCOMPARE(runJob(&listing).errorString, QString());
    QCOMPARE(listing.keys(), QStringList{key});
    QCOMPARE(deleteEntry(nullptr, entryService, key).errorString, QString());
    QCOMPARE(int(readEntry(nullptr, entryService, key).error), int(Pantrelle::EntryNotFound));
}

QTEST_GUILESS_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
