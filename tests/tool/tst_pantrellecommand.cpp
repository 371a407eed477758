// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString service = QStringLiteral("org.example.mail");
const QString key = QStringLiteral("alice@example.org");

// The name each build installs the command under, so that both can share a prefix.
QByteArray installedName()
{
    return QByteArray(QT_VERSION_MAJOR == 5 ? "pantrelle" : "pantrelle-qt6");
}

// A line that the command writes on standard error.
QByteArray message(const QByteArray &text)
{
    return installedName() + ": " + text + '\n';
}

struct Result
{
    bool exitedNormally = false;
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

// A pseudo-terminal, so that the command sees a person at a terminal rather than a pipe.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_slaveName = QString::fromLocal8Bit(ptsname(m_master));
        // Holding the slave open keeps what the command left on the terminal readable after it exits.
        m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isOpen() const { return m_slave >= 0; }
    QString slaveName() const { return m_slaveName; }

    bool type(const QByteArray &keys) const
    {
        return ::write(m_master, keys.constData(), size_t(keys.size())) == keys.size();
    }

    // Everything the terminal has shown so far.
    QByteArray screen() const
    {
        QByteArray shown;
        struct pollfd ready = {m_master, POLLIN, 0};
        char buffer[256];
        while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)) {
            const ssize_t count = ::read(m_master, buffer, sizeof buffer);
            if (count <= 0)
                break;
            shown.append(buffer, int(count));
        }
        return shown;
    }

    bool echoes() const
    {
        struct termios settings;
        return tcgetattr(m_slave, &settings) == 0 && (settings.c_lflag & ECHO);
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
};

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

} // namespace

class TestPantrelleCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void roundTrip_data();
    void roundTrip();
    void vmFromJavaHome();
    void vmOptionsFromTheEnvironment_data();
    void vmOptionsFromTheEnvironment();
    void jobsWithoutVmFail_data();
    void jobsWithoutVmFail();
    void exitStatus_data();
    void exitStatus();
    void settingsFailure_data();
    void settingsFailure();
    void keyStoreFailure_data();
    void keyStoreFailure();
    void secretOnCommandLineIsRefused();
    void settingsFileHoldsTheEntry();
    void defaultSettingsArePerService();
    void serviceSettingsStayInside_data();
    void serviceSettingsStayInside();
    void deleteRemovesTheEntry_data();
    void deleteRemovesTheEntry();
    void deleteOfMissingEntry_data();
    void deleteOfMissingEntry();
    void deleteRemovesHalfWrittenEntries_data();
    void deleteRemovesHalfWrittenEntries();
    void helpAndVersion();
    void ownNameWhereverStarted_data();
    void ownNameWhereverStarted();
    void terminalInputIsNotEchoed();
    void interruptedPromptRestoresEcho();
    void readAddsNewlineOnTerminalOnly_data();
    void readAddsNewlineOnTerminalOnly();
    void binaryEntryReadAsTextFails();
    void endOfInputAtEmptyPromptStoresNothing();
    void emptySecretKeepsTheStoredOne_data();
    void emptySecretKeepsTheStoredOne();
    void listAndClear_data();
    void listAndClear();
    void listReportsHalfWrittenAndForeignEntries();
    void clearAsksAtTerminal_data();
    void clearAsksAtTerminal();

private:
    QProcessEnvironment environment() const;
    Result run(const QStringList &arguments, const QByteArray &input = QByteArray(),
               const QProcessEnvironment &extra = QProcessEnvironment(),
               const QString &program = QStringLiteral(PANTRELLE_COMMAND)) const;
    // Starts the command with standard input at the terminal; returns what it asked on standard
    // error, up to and including the end of the question.
    QByteArray startAtTerminal(QProcess &process, const PseudoTerminal &terminal, const QStringList &arguments,
                               const QByteArray &questionEnd) const;
    // Starts a write that reads from the terminal; returns what it prompted.
    QByteArray startWriteAtTerminal(QProcess &process, const PseudoTerminal &terminal) const;
    QString configFile(const QString &name) const { return m_home->filePath(QStringLiteral("config/") + name); }
    QStringList homeEntries() const;

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_keyStore;
};

void TestPantrelleCommand::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("config")));
    m_keyStore = m_home->filePath(QStringLiteral("keystore"));
}

QProcessEnvironment TestPantrelleCommand::environment() const
{
    // Each test's entries live in its own directory, keys and settings alike.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PANTRELLE_HOST_KEYSTORE"), m_keyStore);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
    // Every logging category on, so that the checks of standard error cover whatever is logged.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=true"));
    return environment;
}

Result TestPantrelleCommand::run(const QStringList &arguments, const QByteArray &input,
                                 const QProcessEnvironment &extra, const QString &program) const
{
    QProcess process;
    QProcessEnvironment processEnvironment = environment();
    processEnvironment.insert(extra);
    process.setProcessEnvironment(processEnvironment);
    process.start(program, arguments);
    Result result;
    if (!process.waitForStarted())
        return result;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

void TestPantrelleCommand::roundTrip_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("secret");

    const QStringList text;
    const QStringList binary{QStringLiteral("--binary")};
    QTest::newRow("ascii text") << text << QByteArray("correct horse battery staple");
    QTest::newRow("utf-8 text") << text << QStringLiteral("p\u00e4ssw\u00f6rd \u20ac \U0001F511").toUtf8();
    QTest::newRow("trailing newline from a pipe is kept") << text << QByteArray("line\n");
    QTest::newRow("empty text") << text << QByteArray("");
    // A text secret is stored byte for byte: a byte order mark at the start is part of it.
    QTest::newRow("leading byte order mark") << text << QByteArray("\xef\xbb\xbf" "29 bytes of text after the mark");
    QTest::newRow("two byte order marks") << text << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx");
    QTest::newRow("every byte value") << binary << allByteValues();
    QTest::newRow("empty binary") << binary << QByteArray("");
}

void TestPantrelleCommand::roundTrip()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, secret);

    // Every secret, an empty one too, as a caller who means it writes it.
    const Result written =
        run(options + QStringList{QStringLiteral("--allow-empty"), QStringLiteral("write"), service, key}, secret);
    QVERIFY(written.exitedNormally);
    QCOMPARE(written.errors, QByteArray());
    QCOMPARE(written.status, 0);
    QCOMPARE(written.output, QByteArray());

    const Result read = run(options + QStringList{QStringLiteral("read"), service, key});
    QVERIFY(read.exitedNormally);
    QCOMPARE(read.errors, QByteArray());
    QCOMPARE(read.status, 0);
    QCOMPARE(read.output, secret);
}

void TestPantrelleCommand::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing entry") << QStringList{"read", service, key} << QByteArray() << 1
                                   << QStringLiteral("Entry not found");
    QTest::newRow("no command") << QStringList() << QByteArray() << 2 << QStringLiteral("missing command");
    QTest::newRow("unknown command") << QStringList{"lsit", service} << QByteArray() << 2
                                     << QStringLiteral("unknown command 'lsit'");
    QTest::newRow("list with a key") << QStringList{"list", service, key} << QByteArray() << 2
                                     << QStringLiteral("too many arguments: list takes only SERVICE");
    QTest::newRow("clear without service") << QStringList{"clear"} << QByteArray() << 2
                                           << QStringLiteral("clear needs SERVICE");
    QTest::newRow("null separator for read") << QStringList{"-0", "read", service, key} << QByteArray() << 2
                                             << QStringLiteral("--null applies to list only");
    QTest::newRow("binary list") << QStringList{"--binary", "list", service} << QByteArray() << 2
                                 << QStringLiteral("--binary applies to write and read only");
    QTest::newRow("missing key") << QStringList{"read", service} << QByteArray() << 2
                                 << QStringLiteral("needs SERVICE and KEY");
    QTest::newRow("empty key") << QStringList{"read", service, ""} << QByteArray() << 2
                               << QStringLiteral("must not be empty");
    QTest::newRow("force for delete") << QStringList{"--force", "delete", service, key} << QByteArray() << 2
                                      << QStringLiteral("--force applies to clear only");
    QTest::newRow("allow empty for read") << QStringList{"--allow-empty", "read", service, key} << QByteArray() << 2
                                          << QStringLiteral("--allow-empty applies to write only");
    QTest::newRow("ignore missing for clear") << QStringList{"--ignore-missing", "clear", service} << QByteArray()
                                              << 2 << QStringLiteral("--ignore-missing applies to delete only");
    QTest::newRow("unknown option") << QStringList{"--all", "list", service} << QByteArray() << 2
                                    << QStringLiteral("all");
    QTest::newRow("general as first part") << QStringList{"write", service, "general/work"} << QByteArray("x") << 7
                                           << QStringLiteral("Key not supported");
    QTest::newRow("settings without file") << QStringList{"read", service, key, "--settings"} << QByteArray() << 2
                                           << QStringLiteral("settings");
    QTest::newRow("binary delete") << QStringList{"--binary", "delete", service, key} << QByteArray() << 2
                                   << QStringLiteral("--binary");
    QTest::newRow("text that is not utf-8") << QStringList{"write", service, key} << QByteArray("caf\xe9") << 2
                                            << QStringLiteral("--binary");
    // Qt 5's codec and Qt 6's decoder must refuse the same input.
    QTest::newRow("text cut inside a sequence") << QStringList{"write", service, key} << QByteArray("caf\xc3") << 2
                                                << QStringLiteral("--binary");
    QTest::newRow("text with an encoded surrogate") << QStringList{"write", service, key}
                                                    << QByteArray("a\xed\xa0\x80z") << 2 << QStringLiteral("--binary");
    QTest::newRow("more than 1 MB") << QStringList{"--binary", "write", service, key}
                                    << QByteArray(1024 * 1024 + 1, 'x') << 7 << QStringLiteral("Data too large");
    QTest::newRow("text with a zero byte") << QStringList{"write", service, key} << QByteArray("a\0b", 3) << 2
                                           << QStringLiteral("--binary");
}

void TestPantrelleCommand::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, message);

    const Result result = run(arguments, input);
    QVERIFY(result.exitedNormally);
    QCOMPARE(result.status, status);
    QCOMPARE(result.output, QByteArray());
    // One line that names the reason.
    QVERIFY2(result.errors.startsWith(installedName() + ": "), result.errors.constData());
    QCOMPARE(result.errors.count('\n'), 1);
    QVERIFY2(QString::fromUtf8(result.errors).contains(message), result.errors.constData());
}

void TestPantrelleCommand::settingsFailure_data()
{
    QTest::addColumn<QString>("settingsName");
    QTest::addColumn<QString>("existingName");
    QTest::addColumn<QByteArray>("existingContents");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // A file where the settings' directory should be stops even root from writing them.
    QTest::newRow("directory is a file") << QStringLiteral("plain/entries.ini") << QStringLiteral("plain")
                                         << QByteArray("not a directory\n") << 4
                                         << QStringLiteral("Could not store data in settings: access error");
    QTest::newRow("malformed file") << QStringLiteral("entries.ini") << QStringLiteral("entries.ini")
                                    << QByteArray("[General\n=\xff\n") << 7
                                    << QStringLiteral("Could not store data in settings: format error");
}

void TestPantrelleCommand::settingsFailure()
{
    QFETCH(QString, settingsName);
    QFETCH(QString, existingName);
    QFETCH(QByteArray, existingContents);
    QFETCH(int, status);
    QFETCH(QString, message);

    QFile existing(m_home->filePath(existingName));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    QCOMPARE(existing.write(existingContents), existingContents.size());
    existing.close();

    const QByteArray secret("never-on-stderr-7f3a");
    const Result result = run({QStringLiteral("write"), QStringLiteral("--settings"), m_home->filePath(settingsName),
                               service, key},
                              secret);
    QVERIFY(result.exitedNormally);
    QCOMPARE(result.status, status);
    QVERIFY2(QString::fromUtf8(result.errors).contains(message), result.errors.constData());
    QVERIFY(!result.errors.contains(secret));

    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), existingContents);
}

void TestPantrelleCommand::keyStoreFailure_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("described");

    // Empty rules are Qt's defaults, as for a user who set none.
    QTest::newRow("by default") << QString() << false;
    QTest::newRow("host log on") << QStringLiteral("pantrelle.host.vm.debug=true") << true;
    QTest::newRow("every category on") << QStringLiteral("*=true") << true;
}

void TestPantrelleCommand::keyStoreFailure()
{
    QFETCH(QString, rules);
    QFETCH(bool, described);

    // A file where the key store's directory should be is a key store that cannot be opened.
    QFile blocker(m_keyStore);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QByteArray secret("never-in-a-stack-trace-91c2");
    QProcessEnvironment logging;
    logging.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    const Result result = run({QStringLiteral("write"), service, key}, secret, logging);
    QVERIFY(result.exitedNormally);
    QCOMPARE(result.status, 4);
    QVERIFY(!QFile::exists(configFile(service + QStringLiteral(".conf"))));
    QVERIFY(!result.errors.contains(secret));
    if (!described) {
        QCOMPARE(result.errors, message("Could not open keystore"));
        return;
    }
    // The Java exception's description, as a device logs it, and then the job's message.
    QVERIFY2(result.errors.startsWith("pantrelle.host.vm: Exception in thread \""), result.errors.constData());
    QVERIFY2(result.errors.contains("java.io.IOException"), result.errors.constData());
    QVERIFY2(result.errors.endsWith('\n' + message("Could not open keystore")), result.errors.constData());
}

void TestPantrelleCommand::secretOnCommandLineIsRefused()
{
    const QString secret = QStringLiteral("hunter2");
    const Result refused = run({QStringLiteral("write"), service, key, secret});
    QVERIFY(refused.exitedNormally);
    QCOMPARE(refused.status, 2);
    QVERIFY(!refused.errors.contains(secret.toUtf8()));

    const Result read = run({QStringLiteral("read"), service, key});
    QCOMPARE(read.status, 1);
    QCOMPARE(read.output, QByteArray());
}

void TestPantrelleCommand::settingsFileHoldsTheEntry()
{
    const QString fileName = m_home->filePath(QStringLiteral("entries.ini"));
    const QByteArray secret("only-in-the-given-file");
    QCOMPARE(run({QStringLiteral("--settings"), fileName, QStringLiteral("write"), service, key}, secret).status, 0);

    QVERIFY(QFile::exists(fileName));
    QVERIFY(!QFile::exists(configFile(service + QStringLiteral(".conf"))));
    {
        QSettings settings(fileName, QSettings::IniFormat);
        QCOMPARE(settings.value(key + QStringLiteral("/type")).toString(), QStringLiteral("Text"));
        QVERIFY(!settings.value(key + QStringLiteral("/data")).toByteArray().isEmpty());
    }
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(secret));

    QCOMPARE(run({QStringLiteral("read"), service, key}).status, 1);
    const Result read = run({QStringLiteral("read"), QStringLiteral("--settings"), fileName, service, key});
    QCOMPARE(read.status, 0);
    QCOMPARE(read.output, secret);
}

void TestPantrelleCommand::defaultSettingsArePerService()
{
    QCOMPARE(run({QStringLiteral("write"), service, key}, "per-service").status, 0);

    // The library's own settings object: organisation = service, no application name.
    const QString fileName = configFile(service + QStringLiteral(".conf"));
    QVERIFY(QFile::exists(fileName));
    QSettings settings(fileName, QSettings::IniFormat);
    QCOMPARE(settings.value(key + QStringLiteral("/type")).toString(), QStringLiteral("Text"));
}

// Every file and folder under the test's home, relative to it.
QStringList TestPantrelleCommand::homeEntries() const
{
    QStringList entries;
    QDirIterator it(m_home->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(m_home->path()).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

void TestPantrelleCommand::serviceSettingsStayInside_data()
{
    QTest::addColumn<QString>("entryService");
    QTest::addColumn<QString>("settingsFile"); // relative to the configuration directory; empty: refused

    QTest::newRow("dot dot at the start") << QStringLiteral("../../../escape-svc") << QString();
    QTest::newRow("dot dot in the middle") << QStringLiteral("a/../../b") << QString();
    QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("a/b.conf");
    QTest::newRow("dot dot at the end") << QStringLiteral("a/..") << QStringLiteral("a/...conf");
}

// The configuration directory lies three folders down the home, so that a service that climbs
// out of it writes where the test looks; --settings, the user's own choice of file, takes any name.
void TestPantrelleCommand::serviceSettingsStayInside()
{
    QFETCH(QString, entryService);
    QFETCH(QString, settingsFile);
    const QString configDirectory = QStringLiteral("a/b/c");
    QVERIFY(QDir(m_home->path()).mkpath(configDirectory));
    QProcessEnvironment deepConfig;
    deepConfig.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(configDirectory));
    const QStringList before = homeEntries();

    const Result written = run({QStringLiteral("write"), entryService, key}, "secret", deepConfig);
    QVERIFY(written.exitedNormally);
    if (settingsFile.isEmpty()) {
        QCOMPARE(written.status, 7);
        QCOMPARE(written.errors, message("Service not supported: its name gives no settings file inside the "
                                         "configuration directory"));
        // No settings file, lock file or folder anywhere, and no key pair in the key store.
        QCOMPARE(homeEntries(), before);

        const QString fileName = m_home->filePath(QStringLiteral("entries.ini"));
        QCOMPARE(run({QStringLiteral("--settings"), fileName, QStringLiteral("write"), entryService, key}, "secret",
                     deepConfig).status, 0);
        const Result read = run({QStringLiteral("--settings"), fileName, QStringLiteral("read"), entryService, key},
                                QByteArray(), deepConfig);
        QCOMPARE(read.status, 0);
        QCOMPARE(read.output, QByteArray("secret"));
        return;
    }
    QCOMPARE(written.errors, QByteArray());
    QCOMPARE(written.status, 0);
    QVERIFY(QFileInfo(m_home->filePath(configDirectory + QLatin1Char('/') + settingsFile)).isFile());
    for (const QString &entry : homeEntries()) {
        QVERIFY2(before.contains(entry) || entry.startsWith(configDirectory + QLatin1Char('/'))
                     || entry.startsWith(QLatin1String("keystore")),
                 qPrintable(entry));
    }
    const Result read = run({QStringLiteral("read"), entryService, key}, QByteArray(), deepConfig);
    QCOMPARE(read.status, 0);
    QCOMPARE(read.output, QByteArray("secret"));
}

void TestPantrelleCommand::deleteRemovesTheEntry_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("plain") << QStringList();
    QTest::newRow("--ignore-missing") << QStringList{QStringLiteral("--ignore-missing")};
}

void TestPantrelleCommand::deleteRemovesTheEntry()
{
    QFETCH(QStringList, options);
    QCOMPARE(run({QStringLiteral("write"), service, key}, "short-lived").status, 0);
    QCOMPARE(run({QStringLiteral("write"), service, QStringLiteral("other")}, "stays").status, 0);

    const Result deleted = run(options + QStringList{QStringLiteral("delete"), service, key});
    QCOMPARE(deleted.errors, QByteArray());
    QCOMPARE(deleted.status, 0);

    const Result read = run({QStringLiteral("read"), service, key});
    QCOMPARE(read.status, 1);
    QCOMPARE(read.output, QByteArray());
    QCOMPARE(run({QStringLiteral("read"), service, QStringLiteral("other")}).output, QByteArray("stays"));
}

void TestPantrelleCommand::deleteOfMissingEntry_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("errors");

    // A read of a missing entry gives the same status.
    QTest::newRow("reported") << QStringList() << 1 << message("Entry not found; nothing deleted");
    // As rm -f does, for a script that only needs the entry gone.
    QTest::newRow("ignored") << QStringList{QStringLiteral("--ignore-missing")} << 0 << QByteArray();
}

void TestPantrelleCommand::deleteOfMissingEntry()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QByteArray, errors);
    QCOMPARE(run({QStringLiteral("write"), service, QStringLiteral("other")}, "stays").status, 0);
    QCOMPARE(run({QStringLiteral("write"), QStringLiteral("org.example.other"), key}, "also stays").status, 0);

    // Once with an entry never written, once with one just deleted.
    QCOMPARE(run({QStringLiteral("write"), service, QStringLiteral("deleted")}, "x").status, 0);
    QCOMPARE(run({QStringLiteral("delete"), service, QStringLiteral("deleted")}).status, 0);
    for (const QString &missing : {key, QStringLiteral("deleted")}) {
        const Result deleted = run(options + QStringList{QStringLiteral("delete"), service, missing});
        QVERIFY(deleted.exitedNormally);
        QCOMPARE(deleted.status, status);
        QCOMPARE(deleted.errors, errors);
        QCOMPARE(deleted.output, QByteArray());
    }
    QCOMPARE(run({QStringLiteral("read"), service, QStringLiteral("other")}).output, QByteArray("stays"));
    QCOMPARE(run({QStringLiteral("read"), QStringLiteral("org.example.other"), key}).output, QByteArray("also stays"));
}

void TestPantrelleCommand::deleteRemovesHalfWrittenEntries_data()
{
    QTest::addColumn<QString>("entryKey");
    QTest::addColumn<bool>("keyPairLost"); // else the data is in settings the delete does not use

    QTest::newRow("key pair without data") << key << false;
    QTest::newRow("data without key pair") << key << true;
    // The settings give such a key back with its slashes folded.
    QTest::newRow("data without key pair, doubled slash") << QStringLiteral("mail//alice") << true;
}

// What is left of an entry counts as the entry: the delete removes it and succeeds, and only the
// next delete finds nothing.
void TestPantrelleCommand::deleteRemovesHalfWrittenEntries()
{
    QFETCH(QString, entryKey);
    QFETCH(bool, keyPairLost);
    const QStringList elsewhere{QStringLiteral("--settings"), m_home->filePath(QStringLiteral("elsewhere.ini"))};
    if (keyPairLost) {
        QCOMPARE(run({QStringLiteral("write"), service, entryKey}, "x").status, 0);
        // As after a restore onto another device.
        QVERIFY(QDir(m_keyStore).removeRecursively());
    } else {
        QCOMPARE(run(elsewhere + QStringList{QStringLiteral("write"), service, entryKey}, "x").status, 0);
    }

    const Result deleted = run({QStringLiteral("delete"), service, entryKey});
    QCOMPARE(deleted.errors, QByteArray());
    QCOMPARE(deleted.status, 0);
    const Result listed = run({QStringLiteral("list"), service});
    QCOMPARE(listed.status, 0);
    QCOMPARE(listed.errors, QByteArray());
    QCOMPARE(run({QStringLiteral("delete"), service, entryKey}).status, 1);
}

void TestPantrelleCommand::helpAndVersion()
{
    const Result help = run({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    for (const char *option :
         {"--settings", "--binary", "--allow-empty", "--ignore-missing", "--null", "--force", "list", "clear"})
        QVERIFY2(help.output.contains(option), option);
    // Every exit status, each on a line of its own.
    const int at = help.output.indexOf("Exit status:\n");
    QVERIFY(at >= 0);
    for (const char *status : {"0", "1", "2", "4", "7", "10", "11", "12", "13"})
        QVERIFY2(help.output.indexOf(QByteArray("\n  ") + status + ' ', at) > at, status);
    // Where the entries go, and the variable that chooses another key store.
    const int storeAt = help.output.indexOf("\nStore:\n");
    QVERIFY(storeAt >= 0 && storeAt < at);
    const QByteArray store = help.output.mid(storeAt, at - storeAt);
    for (const char *part : {"host key store", "$PANTRELLE_HOST_KEYSTORE", "$XDG_DATA_HOME/pantrelle/host-keystore",
                             "$XDG_CONFIG_HOME/SERVICE.conf", "--settings"})
        QVERIFY2(store.contains(part), part);
}

void TestPantrelleCommand::ownNameWhereverStarted_data()
{
    QTest::addColumn<QString>("startedAs"); // empty: the built file's path

    QTest::newRow("by its path") << QString();
    QTest::newRow("through a symlink") << QStringLiteral("pw");
}

// The installed name tells the two builds apart; the name it was started by would not.
void TestPantrelleCommand::ownNameWhereverStarted()
{
    QFETCH(QString, startedAs);
    QCOMPARE(QFileInfo(QStringLiteral(PANTRELLE_COMMAND)).fileName().toUtf8(), installedName());
    QString program = QStringLiteral(PANTRELLE_COMMAND);
    if (!startedAs.isEmpty()) {
        program = m_home->filePath(startedAs);
        QVERIFY(QFile::link(QStringLiteral(PANTRELLE_COMMAND), program));
    }
    const QProcessEnvironment none;

    const Result version = run({QStringLiteral("--version")}, QByteArray(), none, program);
    QCOMPARE(version.status, 0);
    QCOMPARE(version.output, installedName() + " " PANTRELLE_VERSION "\n");
    const Result help = run({QStringLiteral("--help")}, QByteArray(), none, program);
    QCOMPARE(help.status, 0);
    QVERIFY2(help.output.startsWith("Usage: " + installedName() + " [options] "), help.output.constData());
    const Result refused = run({QStringLiteral("lsit"), service}, QByteArray(), none, program);
    QCOMPARE(refused.status, 2);
    QCOMPARE(refused.errors, message("unknown command 'lsit': write, read, delete, list or clear"));
}

QByteArray TestPantrelleCommand::startAtTerminal(QProcess &process, const PseudoTerminal &terminal,
                                                 const QStringList &arguments, const QByteArray &questionEnd) const
{
    process.setProcessEnvironment(environment());
    process.setStandardInputFile(terminal.slaveName());
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(PANTRELLE_COMMAND), arguments);
    // Typing before the prompt could race the switch of echo; a person waits for it too.
    QByteArray prompt;
    while (!prompt.contains(questionEnd) && process.waitForReadyRead(120000))
        prompt += process.readAllStandardError();
    return prompt;
}

QByteArray TestPantrelleCommand::startWriteAtTerminal(QProcess &process, const PseudoTerminal &terminal) const
{
    return startAtTerminal(process, terminal, {QStringLiteral("write"), service, key}, ":");
}

void TestPantrelleCommand::terminalInputIsNotEchoed()
{
    const PseudoTerminal terminal;
    if (!terminal.isOpen())
        QSKIP("no pseudo-terminal available");
    QVERIFY(terminal.echoes());

    QProcess process;
    const QByteArray prompt = startWriteAtTerminal(process, terminal);
    QVERIFY2(prompt.startsWith("Secret for"), prompt.constData());
    QVERIFY(!terminal.echoes());

    const QByteArray secret("typed-not-shown");
    QVERIFY(terminal.type(secret + '\n'));
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);

    const QByteArray screen = terminal.screen();
    QVERIFY2(!screen.contains(secret), screen.constData());
    QVERIFY(!process.readAllStandardError().contains(secret));
    QVERIFY(terminal.echoes());

    // The newline that ended the line is not part of the secret.
    QCOMPARE(run({QStringLiteral("read"), service, key}).output, secret);
}

void TestPantrelleCommand::interruptedPromptRestoresEcho()
{
    const PseudoTerminal terminal;
    if (!terminal.isOpen())
        QSKIP("no pseudo-terminal available");

    QProcess process;
    QVERIFY(startWriteAtTerminal(process, terminal).startsWith("Secret for"));
    QVERIFY(!terminal.echoes());

    QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QVERIFY(terminal.echoes());
    QCOMPARE(run({QStringLiteral("read"), service, key}).status, 1);
}

void TestPantrelleCommand::readAddsNewlineOnTerminalOnly_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("text") << QStringList() << QByteArray("on-screen\r\n");
    QTest::newRow("binary") << QStringList{QStringLiteral("--binary")} << QByteArray("on-screen");
}

void TestPantrelleCommand::readAddsNewlineOnTerminalOnly()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, shown);

    const PseudoTerminal terminal;
    if (!terminal.isOpen())
        QSKIP("no pseudo-terminal available");
    QCOMPARE(run(options + QStringList{QStringLiteral("write"), service, key}, "on-screen").status, 0);

    QProcess process;
    process.setProcessEnvironment(environment());
    process.setStandardOutputFile(terminal.slaveName());
    process.start(QStringLiteral(PANTRELLE_COMMAND), options + QStringList{QStringLiteral("read"), service, key});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    // The terminal turns the newline into carriage return and line feed.
    QCOMPARE(terminal.screen(), shown);
}

void TestPantrelleCommand::binaryEntryReadAsTextFails()
{
    QCOMPARE(run({QStringLiteral("--binary"), QStringLiteral("write"), service, key}, allByteValues()).status, 0);

    const Result asText = run({QStringLiteral("read"), service, key});
    QVERIFY(asText.exitedNormally);
    QCOMPARE(asText.status, 10);
    QCOMPARE(asText.output, QByteArray());
    QCOMPARE(asText.errors, message("the entry holds binary data; read it with --binary"));

    QCOMPARE(run({QStringLiteral("--binary"), QStringLiteral("read"), service, key}).output, allByteValues());
    // Text is raw bytes too, so --binary reads it as it was stored.
    QCOMPARE(run({QStringLiteral("write"), service, key}, "text").status, 0);
    QCOMPARE(run({QStringLiteral("--binary"), QStringLiteral("read"), service, key}).output, QByteArray("text"));
}

void TestPantrelleCommand::endOfInputAtEmptyPromptStoresNothing()
{
    const PseudoTerminal terminal;
    if (!terminal.isOpen())
        QSKIP("no pseudo-terminal available");

    QProcess process;
    QVERIFY(startWriteAtTerminal(process, terminal).startsWith("Secret for"));
    // Ctrl-D with nothing typed.
    QVERIFY(terminal.type("\x04"));
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 11);
    QVERIFY(process.readAllStandardError().contains(message("no secret entered; nothing stored")));
    QVERIFY(terminal.echoes());
    QCOMPARE(run({QStringLiteral("read"), service, key}).status, 1);
    QVERIFY(!QFile::exists(configFile(service + QStringLiteral(".conf"))));
}

void TestPantrelleCommand::emptySecretKeepsTheStoredOne_data()
{
    QTest::addColumn<QString>("shellLine"); // runs the command as "$0" "$@"; empty: at a terminal
    QTest::addColumn<QByteArrayList>("typed"); // lines typed at the terminal, each after its prompt
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("stored");

    const QString atTerminal;
    const QStringList allowed{QStringLiteral("--allow-empty")};
    const QByteArray kept("previous");
    const QByteArray empty("");
    const QString emptyPipe = QStringLiteral("printf '' | \"$0\" \"$@\"");
    const QString emptyFile = QStringLiteral("\"$0\" \"$@\" < empty");
    // A closed pipe is all that the command sees of the failure.
    const QString failedCommand = QStringLiteral("false | \"$0\" \"$@\"");
    QTest::newRow("empty pipe") << emptyPipe << QByteArrayList() << QStringList() << 13 << kept;
    QTest::newRow("empty file") << emptyFile << QByteArrayList() << QStringList() << 13 << kept;
    QTest::newRow("failed command") << failedCommand << QByteArrayList() << QStringList() << 13 << kept;
    QTest::newRow("empty pipe, binary") << emptyPipe << QByteArrayList() << QStringList{QStringLiteral("--binary")}
                                        << 13 << kept;
    QTest::newRow("empty line at each prompt") << atTerminal << QByteArrayList{"", "", ""} << QStringList() << 13
                                               << kept;
    QTest::newRow("empty line, then the secret") << atTerminal << QByteArrayList{"", "typed"} << QStringList() << 0
                                                 << QByteArray("typed");
    QTest::newRow("empty pipe, allowed") << emptyPipe << QByteArrayList() << allowed << 0 << empty;
    QTest::newRow("empty file, allowed") << emptyFile << QByteArrayList() << allowed << 0 << empty;
    QTest::newRow("empty line, allowed") << atTerminal << QByteArrayList{""} << allowed << 0 << empty;
}

// Nothing to store is never taken for an empty secret by accident, so the stored one stays.
void TestPantrelleCommand::emptySecretKeepsTheStoredOne()
{
    QFETCH(QString, shellLine);
    QFETCH(QByteArrayList, typed);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QByteArray, stored);
    QCOMPARE(run({QStringLiteral("write"), service, key}, "previous").status, 0);
    const QStringList arguments = options + QStringList{QStringLiteral("write"), service, key};
    const QByteArray refusal = message("the secret is empty; nothing stored (--allow-empty stores an empty secret)");

    if (!shellLine.isEmpty()) {
        QFile emptyFile(m_home->filePath(QStringLiteral("empty")));
        QVERIFY(emptyFile.open(QIODevice::WriteOnly));
        emptyFile.close();
        QProcess shell;
        shell.setProcessEnvironment(environment());
        shell.setWorkingDirectory(m_home->path());
        shell.start(QStringLiteral("/bin/sh"),
                    QStringList{QStringLiteral("-c"), shellLine, QStringLiteral(PANTRELLE_COMMAND)} + arguments);
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished(120000));
        QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
        QCOMPARE(shell.exitCode(), status);
        QCOMPARE(shell.readAllStandardError(), status == 0 ? QByteArray() : refusal);
    } else {
        const PseudoTerminal terminal;
        if (!terminal.isOpen())
            QSKIP("no pseudo-terminal available");
        QProcess process;
        QByteArray shown = startAtTerminal(process, terminal, arguments, ":");
        for (int line = 0; line < typed.size(); ++line) {
            // Each line waits for its prompt, as a person would.
            while (shown.count("Secret for") <= line && process.waitForReadyRead(120000))
                shown += process.readAllStandardError();
            QVERIFY(terminal.type(typed.at(line) + '\n'));
        }
        QVERIFY(process.waitForFinished(120000));
        shown += process.readAllStandardError();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        // One prompt for each line typed, so the asking stops after three.
        QCOMPARE(int(shown.count("Secret for")), typed.size());
        const int askedAgain = options.contains(QStringLiteral("--allow-empty")) ? 0 : typed.size() - 1;
        QCOMPARE(int(shown.count("The secret is empty; type it again.\n")), askedAgain);
        QCOMPARE(shown.endsWith(refusal), status != 0);
        QVERIFY(terminal.echoes());
    }

    const Result read = run({QStringLiteral("--binary"), QStringLiteral("read"), service, key});
    QCOMPARE(read.status, 0);
    QCOMPARE(read.output, stored);
}

void TestPantrelleCommand::listAndClear_data()
{
    QTest::addColumn<bool>("givenFile");
    QTest::addColumn<QStringList>("keys");

    const QStringList odd{"alice@example.org", "https://example.org/login", "a/b", "line\nbreak", " spaced ", "General",
                          "mail/general", "\u00e9\U0001F511"};
    for (const bool givenFile : {false, true}) {
        const char *store = givenFile ? "--settings" : "service settings";
        QTest::addRow("none, %s", store) << givenFile << QStringList();
        QTest::addRow("odd names, %s", store) << givenFile << odd;
    }
}

// list prints every key as written, one a line or ended by a zero byte; clear, with standard input
// not at a terminal, deletes them all without asking.
void TestPantrelleCommand::listAndClear()
{
    QFETCH(bool, givenFile);
    QFETCH(QStringList, keys);
    const QStringList settings = givenFile
        ? QStringList{QStringLiteral("--settings"), m_home->filePath(QStringLiteral("entries.ini"))}
        : QStringList();
    for (const QString &entryKey : keys)
        QCOMPARE(run(settings + QStringList{QStringLiteral("write"), service, entryKey}, entryKey.toUtf8()).status, 0);
    QCOMPARE(run({QStringLiteral("write"), QStringLiteral("org.example.other"), QStringLiteral("other")}, "x").status, 0);

    QStringList sorted = keys;
    sorted.sort();
    QByteArray lines;
    QByteArray zeroEnded;
    for (const QString &entryKey : sorted) {
        lines += entryKey.toUtf8() + '\n';
        zeroEnded += entryKey.toUtf8() + '\0';
    }
    const Result listed = run(settings + QStringList{QStringLiteral("list"), service});
    QVERIFY(listed.exitedNormally);
    QCOMPARE(listed.errors, QByteArray());
    QCOMPARE(listed.status, 0);
    QCOMPARE(listed.output, lines);
    const Result listedForScripts = run(settings + QStringList{QStringLiteral("list"), QStringLiteral("-0"), service});
    QCOMPARE(listedForScripts.status, 0);
    QCOMPARE(listedForScripts.output, zeroEnded);

    const Result cleared = run(settings + QStringList{QStringLiteral("clear"), service});
    QCOMPARE(cleared.errors, QByteArray());
    QCOMPARE(cleared.status, 0);
    QCOMPARE(cleared.output, QByteArray());
    QCOMPARE(run(settings + QStringList{QStringLiteral("list"), service}).output, QByteArray());
    if (!keys.isEmpty())
        QCOMPARE(run(settings + QStringList{QStringLiteral("read"), service, keys.first()}).status, 1);
    QCOMPARE(run({QStringLiteral("read"), QStringLiteral("org.example.other"), QStringLiteral("other")}).output,
             QByteArray("x"));
}

void TestPantrelleCommand::listReportsHalfWrittenAndForeignEntries()
{
    const QString shared = m_home->filePath(QStringLiteral("shared.ini"));
    QCOMPARE(run({QStringLiteral("write"), service, QStringLiteral("complete")}, "x").status, 0);
    QCOMPARE(run({QStringLiteral("--settings"), shared, QStringLiteral("write"), service, QStringLiteral("elsewhere")}, "x")
                 .status,
             0);
    QCOMPARE(run({QStringLiteral("--settings"), shared, QStringLiteral("write"), QStringLiteral("org.example.other"),
                  QStringLiteral("foreign")},
                 "x")
                 .status,
             0);

    const Result own = run({QStringLiteral("list"), service});
    QCOMPARE(own.status, 0);
    QCOMPARE(own.output, QByteArray("complete\n"));
    QCOMPARE(own.errors,
             message("not listed: 'elsewhere' has a key pair but no data in these settings"));

    const Result inShared = run({QStringLiteral("--settings"), shared, QStringLiteral("list"), service});
    QCOMPARE(inShared.status, 0);
    QCOMPARE(inShared.output, QByteArray("elsewhere\n"));
    QCOMPARE(inShared.errors,
             message("not listed: 'complete' has a key pair but no data in these settings")
                 + message("not listed: 'foreign' has data but no key pair of this service"));
}

void TestPantrelleCommand::clearAsksAtTerminal_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("answer"); // typed at the question; null: no question is asked
    QTest::addColumn<int>("status");

    QTest::newRow("yes") << QStringList() << QByteArray("Yes\n") << 0;
    QTest::newRow("no") << QStringList() << QByteArray("n\n") << 12;
    QTest::newRow("end of input") << QStringList() << QByteArray("\x04") << 12;
    QTest::newRow("forced") << QStringList{QStringLiteral("--force")} << QByteArray() << 0;
}

void TestPantrelleCommand::clearAsksAtTerminal()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    const PseudoTerminal terminal;
    if (!terminal.isOpen())
        QSKIP("no pseudo-terminal available");
    for (const char *entryKey : {"first", "second"})
        QCOMPARE(run({QStringLiteral("write"), service, QString::fromLatin1(entryKey)}, "x").status, 0);

    QProcess process;
    const QStringList arguments = options + QStringList{QStringLiteral("clear"), service};
    if (answer.isNull()) {
        process.setProcessEnvironment(environment());
        process.setStandardInputFile(terminal.slaveName());
        process.start(QStringLiteral(PANTRELLE_COMMAND), arguments);
    } else {
        const QByteArray question = startAtTerminal(process, terminal, arguments, "[y/N] ");
        QCOMPARE(question, QByteArray("Delete all 2 entries of " + service.toUtf8() + "? [y/N] "));
        QVERIFY(terminal.type(answer));
    }
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    const QByteArray errors = process.readAllStandardError();
    if (answer.isNull())
        QCOMPARE(errors, QByteArray());
    if (status == 12)
        QVERIFY(errors.endsWith(message("not confirmed; nothing deleted")));
    QCOMPARE(run({QStringLiteral("list"), service}).output, status == 0 ? QByteArray() : QByteArray("first\nsecond\n"));
}

void TestPantrelleCommand::vmFromJavaHome()
{
    // A JDK away from the default path: a directory of links to the installed one's parts.
    const QString installed = QStringLiteral(PANTRELLE_TEST_JDK);
    const QString elsewhere = m_home->filePath(QStringLiteral("tools/jdk"));
    QVERIFY(QDir().mkpath(elsewhere));
    for (const QString &part : QDir(installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        QVERIFY(QFile::link(QDir(installed).filePath(part), QDir(elsewhere).filePath(part)));
    QProcessEnvironment javaHome;
    javaHome.insert(QStringLiteral("JAVA_HOME"), elsewhere);
    const QByteArray secret("from a JDK elsewhere");
    QCOMPARE(run({QStringLiteral("write"), service, key}, secret, javaHome).status, 0);
    const Result read = run({QStringLiteral("read"), service, key}, QByteArray(), javaHome);
    QCOMPARE(read.status, 0);
    QCOMPARE(read.output, secret);

    // $JAVA_HOME is what is used: one without a VM is reported by its path, and no other VM stands in.
    javaHome.insert(QStringLiteral("JAVA_HOME"), m_home->filePath(QStringLiteral("no-jdk")));
    const Result without = run({QStringLiteral("read"), service, key}, QByteArray(), javaHome);
    QVERIFY(without.status != 0);
    QVERIFY2(without.errors.contains(QFile::encodeName(m_home->filePath(QStringLiteral("no-jdk/lib/server/libjvm.so")))),
             without.errors.constData());
}

void TestPantrelleCommand::vmOptionsFromTheEnvironment_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QByteArray>("tieredStopAtLevel");

    QTest::newRow("the host's own: C1") << QStringLiteral("-XX:+PrintFlagsFinal") << QByteArray("1");
    QTest::newRow("the variable wins") << QStringLiteral("  -XX:+PrintFlagsFinal\t-XX:TieredStopAtLevel=4 ")
                                       << QByteArray("4");
}

void TestPantrelleCommand::vmOptionsFromTheEnvironment()
{
    QFETCH(QString, options);
    QFETCH(QByteArray, tieredStopAtLevel);

    QProcessEnvironment vmOptions;
    vmOptions.insert(QStringLiteral("PANTRELLE_HOST_VM_OPTIONS"), options);
    const QByteArray secret("kept under any compiler");
    QCOMPARE(run({QStringLiteral("write"), service, key}, secret, vmOptions).status, 0);
    const Result read = run({QStringLiteral("read"), service, key}, QByteArray(), vmOptions);
    QCOMPARE(read.status, 0);
    QCOMPARE(read.output, secret);
    // The VM prints its flags, with the values it took, where the host puts its output.
    const QRegularExpression level(QStringLiteral("\\bTieredStopAtLevel\\s+= (\\d+)"));
    const QRegularExpressionMatch match = level.match(QString::fromUtf8(read.errors));
    QVERIFY2(match.hasMatch(), read.errors.left(2000).constData());
    QCOMPARE(match.captured(1).toUtf8(), tieredStopAtLevel);
}

void TestPantrelleCommand::jobsWithoutVmFail_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("write") << QStringList{"write", service, key} << QByteArray("a new secret");
    QTest::newRow("read") << QStringList{"read", service, key} << QByteArray();
    QTest::newRow("delete") << QStringList{"delete", service, key} << QByteArray();
    QTest::newRow("list") << QStringList{"list", service} << QByteArray();
    QTest::newRow("clear") << QStringList{"--force", "clear", service} << QByteArray();
}

void TestPantrelleCommand::jobsWithoutVmFail()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);

    const QByteArray secret("stored while the VM ran");
    QCOMPARE(run({QStringLiteral("write"), service, key}, secret).status, 0);

    QProcessEnvironment refusedOption;
    refusedOption.insert(QStringLiteral("PANTRELLE_HOST_VM_OPTIONS"), QStringLiteral("-XX:+NoSuchOptionOfTheTest"));
    const Result failed = run(arguments, input, refusedOption);
    QVERIFY(failed.exitedNormally);
    QCOMPARE(failed.status, 5);
    QVERIFY2(failed.errors.contains("The host key store has no Java VM")
                 && failed.errors.contains("PANTRELLE_HOST_VM_OPTIONS"),
             failed.errors.constData());

    const Result read = run({QStringLiteral("read"), service, key});
    QCOMPARE(read.status, 0);
    QCOMPARE(read.output, secret);
}

QTEST_GUILESS_MAIN(TestPantrelleCommand)
#include "tst_pantrellecommand.moc"
