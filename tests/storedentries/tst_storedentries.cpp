// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Entries stay readable across builds: those that the Qt 5 build of release 0.1 wrote (kept as
// test data), and, given the command of a build for the other Qt major, those that either build
// writes for the other, through one settings file and one key store directory.
#include <jobrunner.h>

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Pantrelle;

namespace {

// The kept entries live in a given settings file under one service and in the service's own
// settings under another; fresh entries go the same two ways.
const QString givenFileService = QStringLiteral("org.pantrelle.legacy");
const QString ownSettingsService = QStringLiteral("org.pantrelle.legacy.ownsettings");

QByteArray pattern(int size, int step, int offset)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * step + offset) % 256);
    return bytes;
}

// What the Qt 5 build of release 0.1 wrote into the kept data under both services.
void addEntryRows()
{
    QTest::addColumn<bool>("ownSettings");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QByteArray>("data");

    struct Entry
    {
        const char *name;
        QString key;
        bool binary;
        QByteArray data;
    };
    const Entry entries[] = {
        {"one-block text, key with spaces", QStringLiteral("key with spaces"), false,
         QStringLiteral("Grüße aus Köln, 秘密 🔑").toUtf8()},
        {"one-block binary with zero bytes, key with @", QStringLiteral("alice@example.org"), true,
         pattern(200, 7, 0)},
        {"envelope text, key with =", QStringLiteral("a=b"), false,
         QStringLiteral("ключ-секрет ").repeated(30).toUtf8()},
        {"envelope binary, non-ASCII key", QStringLiteral("Grüße ключ"), true, pattern(2000, 31, 5)},
    };
    for (bool ownSettings : {false, true}) {
        for (const Entry &entry : entries) {
            QTest::addRow("%s, %s", entry.name, ownSettings ? "service's settings" : "given file")
                << ownSettings << entry.key << entry.binary << entry.data;
        }
    }
}

QString serviceOf(bool ownSettings)
{
    return ownSettings ? ownSettingsService : givenFileService;
}

// The file in which QSettings keeps a service's own settings (organisation = service, no
// application name).
QString ownSettingsFile(const QString &service)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + service
        + QStringLiteral(".conf");
}

bool copyDirectoryFiles(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QString &file : source.entryList(QDir::Files)) {
        if (!QFile::copy(source.filePath(file), QDir(to).filePath(file)))
            return false;
    }
    return true;
}

// The section and key names of an INI file in their order, without the values: what two builds
// that store the same entries must agree on, byte for byte.
QStringList iniNames(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot open ") + fileName};
    QStringList names;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const int equals = line.indexOf('=');
        names << QString::fromLatin1(equals < 0 ? line : line.left(equals));
    }
    return names;
}

struct CommandResult
{
    int status = -1; // the exit status, -1 when the command did not exit normally
    QByteArray output;
};

// The pantrelle command of the other major's build, run on the test's key store and settings.
class OtherMajorCommand
{
public:
    OtherMajorCommand(const QString &program, const QString &keyStore) : program(program), keyStore(keyStore) {}

    CommandResult run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PANTRELLE_HOST_KEYSTORE"), keyStore);
        // Keys with other than ASCII letters travel on the command line as UTF-8.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        CommandResult result;
        if (!process.waitForStarted())
            return result;
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        if (process.exitStatus() == QProcess::NormalExit)
            result.status = process.exitCode();
        result.output = process.readAllStandardOutput();
        // A failure's message, for the test's log: never a secret.
        const QByteArray errors = process.readAllStandardError();
        if (!errors.isEmpty())
            qInfo("%s: %s", qPrintable(arguments.join(QLatin1Char(' '))), errors.constData());
        return result;
    }

    static QStringList arguments(const char *command, bool binary, const QString &settingsFile,
                                 const QString &service, const QString &key)
    {
        QStringList arguments{QString::fromLatin1(command)};
        if (binary)
            arguments << QStringLiteral("--binary");
        if (!settingsFile.isEmpty())
            arguments << QStringLiteral("--settings") << settingsFile;
        return arguments << service << key;
    }

private:
    QString program;
    QString keyStore;
};

} // namespace

class TestStoredEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keptEntriesStayReadable_data() { addEntryRows(); }
    void keptEntriesStayReadable();
    void readsWhatOtherMajorWrote_data() { addEntryRows(); }
    void readsWhatOtherMajorWrote();
    void otherMajorReadsWhatThisWrote_data() { addEntryRows(); }
    void otherMajorReadsWhatThisWrote();
    void bothMajorsStoreUnderTheSameNames();

private:
    // The settings file of the row (empty for the service's own settings) and its settings object.
    QString settingsFileOf(bool ownSettings) const { return ownSettings ? QString() : settingsFile; }
    std::unique_ptr<QSettings> settingsOf(bool ownSettings) const;
    std::unique_ptr<OtherMajorCommand> otherMajorCommand() const;
    void removeOwnSettings();

    std::unique_ptr<QTemporaryDir> directory;
    QString keyStore;
    QString settingsFile;
};

void TestStoredEntries::init()
{
    directory = std::make_unique<QTemporaryDir>();
    QVERIFY(directory->isValid());
    keyStore = directory->filePath(QStringLiteral("keystore"));
    QVERIFY(QDir().mkpath(keyStore));
    settingsFile = directory->filePath(QStringLiteral("entries.ini"));
    PantrelleHost::setKeyStoreLocation(keyStore);
    removeOwnSettings();
}

void TestStoredEntries::cleanup()
{
    removeOwnSettings();
    directory.reset();
}

void TestStoredEntries::removeOwnSettings()
{
    const QString file = ownSettingsFile(ownSettingsService);
    QVERIFY(!QFile::exists(file) || QFile::remove(file));
}

std::unique_ptr<QSettings> TestStoredEntries::settingsOf(bool ownSettings) const
{
    if (ownSettings)
        return nullptr;
    return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
}

std::unique_ptr<OtherMajorCommand> TestStoredEntries::otherMajorCommand() const
{
    const QString program = qEnvironmentVariable("PANTRELLE_OTHER_MAJOR_COMMAND");
    if (program.isEmpty())
        return nullptr;
    return std::make_unique<OtherMajorCommand>(program, keyStore);
}

// Users moving to a later build, or from Qt 5 to Qt 6, keep what the first release stored.
void TestStoredEntries::keptEntriesStayReadable()
{
    QFETCH(bool, ownSettings);
    QFETCH(QString, key);
    QFETCH(bool, binary);
    QFETCH(QByteArray, data);

    const QString keptData = QStringLiteral(PANTRELLE_HOST_TEST_DATA);
    QVERIFY(copyDirectoryFiles(keptData + QStringLiteral("/keystore-0.1"), keyStore));
    const QString keptSettings = ownSettings ? keptData + QLatin1Char('/') + ownSettingsService + QStringLiteral(".conf")
                                             : keptData + QStringLiteral("/entries-0.1.ini");
    const QString copy = ownSettings ? ownSettingsFile(ownSettingsService) : settingsFile;
    QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));
    QVERIFY(QFile::copy(keptSettings, copy));

    const std::unique_ptr<QSettings> settings = settingsOf(ownSettings);
    const JobResult read = readEntry(settings.get(), serviceOf(ownSettings), key);
    QCOMPARE(read.errorString, QString());
    QCOMPARE(read.data, data);
    QCOMPARE(read.binary, binary);
    if (!binary)
        QCOMPARE(read.text, QString::fromUtf8(data));
}

void TestStoredEntries::readsWhatOtherMajorWrote()
{
    QFETCH(bool, ownSettings);
    QFETCH(QString, key);
    QFETCH(bool, binary);
    QFETCH(QByteArray, data);
    const std::unique_ptr<OtherMajorCommand> other = otherMajorCommand();
    if (!other)
        QSKIP("no build of the other Qt major given (PANTRELLE_OTHER_MAJOR_BUILD_DIR)");

    const QString service = serviceOf(ownSettings);
    QCOMPARE(other->run(OtherMajorCommand::arguments("write", binary, settingsFileOf(ownSettings), service, key), data)
                 .status,
             0);

    const std::unique_ptr<QSettings> settings = settingsOf(ownSettings);
    const JobResult read = readEntry(settings.get(), service, key);
    QCOMPARE(read.errorString, QString());
    QCOMPARE(read.data, data);
    QCOMPARE(read.binary, binary);
    if (!binary)
        QCOMPARE(read.text, QString::fromUtf8(data));
    // Rewritten and deleted here, the entry is gone for the other build too.
    QCOMPARE(writeEntry(settings.get(), service, key, "rewritten").errorString, QString());
    QCOMPARE(deleteEntry(settings.get(), service, key).errorString, QString());
    QCOMPARE(other->run(OtherMajorCommand::arguments("read", binary, settingsFileOf(ownSettings), service, key)).status,
             int(EntryNotFound));
}

void TestStoredEntries::otherMajorReadsWhatThisWrote()
{
    QFETCH(bool, ownSettings);
    QFETCH(QString, key);
    QFETCH(bool, binary);
    QFETCH(QByteArray, data);
    const std::unique_ptr<OtherMajorCommand> other = otherMajorCommand();
    if (!other)
        QSKIP("no build of the other Qt major given (PANTRELLE_OTHER_MAJOR_BUILD_DIR)");

    const QString service = serviceOf(ownSettings);
    {
        const std::unique_ptr<QSettings> settings = settingsOf(ownSettings);
        const JobResult written = binary ? writeEntry(settings.get(), service, key, data)
                                         : writeTextEntry(settings.get(), service, key, QString::fromUtf8(data));
        QCOMPARE(written.errorString, QString());
    }

    const CommandResult read = other->run(OtherMajorCommand::arguments("read", binary, settingsFileOf(ownSettings), service, key));
    QCOMPARE(read.status, 0);
    QCOMPARE(read.output, data);
    // Deleted there, the entry is gone here too.
    QCOMPARE(other->run(OtherMajorCommand::arguments("delete", false, settingsFileOf(ownSettings), service, key)).status, 0);
    const std::unique_ptr<QSettings> settings = settingsOf(ownSettings);
    QCOMPARE(readEntry(settings.get(), service, key).error, EntryNotFound);
}

// The same entries written by either build give settings files with the same groups and keys and
// the same data modes, in the same order: a file moves between the builds unchanged.
void TestStoredEntries::bothMajorsStoreUnderTheSameNames()
{
    const std::unique_ptr<OtherMajorCommand> other = otherMajorCommand();
    if (!other)
        QSKIP("no build of the other Qt major given (PANTRELLE_OTHER_MAJOR_BUILD_DIR)");

    const QString otherFile = directory->filePath(QStringLiteral("other.ini"));
    QSettings settings(settingsFile, QSettings::IniFormat);
    const struct
    {
        QString key;
        bool binary;
        QByteArray data;
    } entries[] = {
        {QStringLiteral("key with spaces"), false, "text"},
        {QStringLiteral("alice@example.org"), true, pattern(300, 7, 0)},
        {QStringLiteral("a=b"), false, "x"},
        {QStringLiteral("Grüße ключ 秘密"), true, pattern(20, 3, 1)},
        {QStringLiteral("group/inner key"), false, "nested"},
    };
    for (const auto &entry : entries) {
        QCOMPARE(other->run(OtherMajorCommand::arguments("write", entry.binary, otherFile, givenFileService, entry.key),
                            entry.data)
                     .status,
                 0);
        const JobResult written = entry.binary
            ? writeEntry(&settings, givenFileService, entry.key, entry.data)
            : writeTextEntry(&settings, givenFileService, entry.key, QString::fromUtf8(entry.data));
        QCOMPARE(written.errorString, QString());
    }
    QSettings fromOther(otherFile, QSettings::IniFormat);
    for (const auto &entry : entries) {
        const QString typeKey = entry.key + QStringLiteral("/type");
        QCOMPARE(settings.value(typeKey).toString(), fromOther.value(typeKey).toString());
    }
    QCOMPARE(iniNames(settingsFile), iniNames(otherFile));
}

QTEST_GUILESS_MAIN(TestStoredEntries)
#include "tst_storedentries.moc"
