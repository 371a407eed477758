// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "helperprocess.h"

#include <jobrunner.h>

#include <pantrellehost/hostplatform.h>

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString service = QStringLiteral("org.pantrelle.secrecy");

QMutex capturedMutex;
QByteArray capturedMessages;
QtMessageHandler previousHandler = nullptr;

// Keeps every Qt message of the process, whatever its category, and passes it on.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&capturedMutex);
        capturedMessages += message.toUtf8() + '\n';
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Every form in which the secret could be recognised in a log or a file.
QList<QByteArray> revealingForms(const QByteArray &secret)
{
    QList<QByteArray> forms{secret, secret.toHex(), secret.toHex().toUpper(), secret.toBase64(),
                            secret.toPercentEncoding()};
    const QString text = QString::fromUtf8(secret);
    if (text.toUtf8() == secret) {
        QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        forms.append(utf16);
    }
    return forms;
}

// The first form of secret that haystack holds, for the failure message; empty when none.
QByteArray revealed(const QByteArray &haystack, const QByteArray &secret)
{
    for (const QByteArray &form : revealingForms(secret)) {
        if (haystack.contains(form))
            return form.left(40);
    }
    return {};
}

// Every file under directory, with its permission bits.
QList<QPair<QString, mode_t>> filesUnder(const QString &directory)
{
    QList<QPair<QString, mode_t>> files;
    QDirIterator iterator(directory, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        const QString path = iterator.next();
        struct stat status = {};
        ::stat(QFile::encodeName(path).constData(), &status);
        files.append({path, status.st_mode & 07777});
    }
    return files;
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sends what the process writes to its standard error into a file while it lives: the VM and
// Java's System.err write there past Qt's message handler.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        file.open();
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }

    QByteArray restore()
    {
        if (saved >= 0) {
            std::fflush(stderr);
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
            saved = -1;
        }
        file.seek(0);
        return file.readAll();
    }

private:
    QTemporaryFile file;
    int saved = -1;
};

} // namespace

class TestSecrecy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void jobsKeepTheSecret_data();
    void jobsKeepTheSecret();
    void commandKeepsTheSecret();
    void keyStoreIsPrivate();

private:
    QString path(const QString &name) const { return directory->filePath(name); }
    void verifyFilesKeep(const QByteArray &secret);

    std::unique_ptr<QTemporaryDir> directory;
};

void TestSecrecy::initTestCase()
{
    // The test runs with QT_LOGGING_RULES="*.debug=true", so every category speaks, the host's log
    // of the VM's exception descriptions among them.
    QVERIFY(qEnvironmentVariable("QT_LOGGING_RULES").contains(QLatin1String("*.debug=true")));
    previousHandler = qInstallMessageHandler(captureMessage);
}

void TestSecrecy::init()
{
    directory = std::make_unique<QTemporaryDir>();
    QVERIFY(directory->isValid());
    // A directory that the key store creates itself, so that its permissions are the store's.
    PantrelleHost::setKeyStoreLocation(path(QStringLiteral("keystore")));
    QMutexLocker locker(&capturedMutex);
    capturedMessages.clear();
}

void TestSecrecy::verifyFilesKeep(const QByteArray &secret)
{
    const QByteArray settingsFile = fileContent(path(QStringLiteral("entries.ini")));
    QVERIFY2(revealed(settingsFile, secret).isEmpty(), "the settings file shows the secret");
    for (const auto &file : filesUnder(path(QStringLiteral("keystore"))))
        QVERIFY2(revealed(fileContent(file.first), secret).isEmpty(), qPrintable(file.first));
}

void TestSecrecy::jobsKeepTheSecret_data()
{
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<bool>("binary");
    QTest::newRow("text") << QByteArray("correct horse battery staple 8c1f") << false;
    QTest::newRow("text in an envelope") << QByteArray("long secret 5a7e ").repeated(30) << false;
    QByteArray bytes;
    for (int index = 0; index < 48; ++index)
        bytes.append(char(index * 37 + 11));
    QTest::newRow("binary") << bytes << true;
}

// Writes, reads and deletes, also along the paths that fail after the secret reached Java.
void TestSecrecy::jobsKeepTheSecret()
{
    QFETCH(QByteArray, secret);
    QFETCH(bool, binary);
    QSettings settings(path(QStringLiteral("entries.ini")), QSettings::IniFormat);
    StandardErrorCapture standardError;
    PantrelleHost::resetDiagnostics();

    const auto write = [&](const QByteArray &data) {
        return binary ? writeEntry(&settings, service, QStringLiteral("key"), data)
                      : writeTextEntry(&settings, service, QStringLiteral("key"), QString::fromUtf8(data));
    };
    QCOMPARE(write(secret).errorString, QString());
    QCOMPARE(readEntry(&settings, service, QStringLiteral("key")).data, secret);
    {
        // The single block goes through a cipher stream, the envelope through doFinal().
        PantrelleHost::ScopedException failingWrite("write", "([B)V", PantrelleHost::Repeat::Once);
        PantrelleHost::ScopedException failingEnvelope("doFinal", "([B)[B", PantrelleHost::Repeat::Once);
        QVERIFY(write(secret + "x").error != Pantrelle::NoError);
    }
    {
        PantrelleHost::ScopedException failingRead("read", "()I", PantrelleHost::Repeat::Always);
        PantrelleHost::ScopedException failingFinal("doFinal", "([B)[B", PantrelleHost::Repeat::Always);
        readEntry(&settings, service, QStringLiteral("key"));
    }
    verifyFilesKeep(secret);
    QCOMPARE(deleteEntry(&settings, service, QStringLiteral("key")).errorString, QString());
    verifyFilesKeep(secret);

    const QByteArray errorOutput = standardError.restore();
    QVERIFY2(revealed(errorOutput, secret).isEmpty(), "standard error shows the secret");
    QVERIFY2(revealed(PantrelleHost::vmOutput().toUtf8(), secret).isEmpty(), "the VM's output shows the secret");
    QMutexLocker locker(&capturedMutex);
    QVERIFY2(revealed(capturedMessages, secret).isEmpty(), "a Qt message shows the secret");
    // The failed jobs' Java exceptions were described into the host's log, which is on here.
    QVERIFY2(capturedMessages.contains("Exception in thread"), capturedMessages.constData());
    PantrelleHost::resetDiagnostics();
}

void TestSecrecy::commandKeepsTheSecret()
{
    const QByteArray secret("the command's secret 93d2");
    const QStringList settingsOption{QStringLiteral("--settings"), path(QStringLiteral("entries.ini"))};
    auto run = [&](const QString &command, const QByteArray &input, QByteArray *output) {
        QProcess pantrelle;
        pantrelle.setProcessEnvironment(helperEnvironment(path(QStringLiteral("keystore"))));
        pantrelle.start(QStringLiteral(PANTRELLE_COMMAND),
                        settingsOption + QStringList{command, service, QStringLiteral("key")});
        pantrelle.write(input);
        pantrelle.closeWriteChannel();
        if (!pantrelle.waitForFinished(120000))
            return QByteArray("the command never ended");
        *output = pantrelle.readAllStandardOutput();
        return pantrelle.readAllStandardError() + QByteArray::number(pantrelle.exitCode());
    };

    QByteArray output;
    const QByteArray written = run(QStringLiteral("write"), secret, &output);
    QVERIFY2(revealed(written + output, secret).isEmpty(), written.constData());
    QCOMPARE(written, QByteArray("0"));
    // A read hands the secret to standard output: that is its purpose, so only the rest counts.
    const QByteArray read = run(QStringLiteral("read"), {}, &output);
    QCOMPARE(output, secret);
    QVERIFY2(revealed(read, secret).isEmpty(), read.constData());
    verifyFilesKeep(secret);
    const QByteArray deleted = run(QStringLiteral("delete"), {}, &output);
    QVERIFY2(revealed(deleted + output, secret).isEmpty(), deleted.constData());
    QCOMPARE(deleted, QByteArray("0"));
}

void TestSecrecy::keyStoreIsPrivate()
{
    QSettings settings(path(QStringLiteral("entries.ini")), QSettings::IniFormat);
    QCOMPARE(writeEntry(&settings, service, QStringLiteral("first"), "one").errorString, QString());
    QCOMPARE(writeEntry(&settings, service, QStringLiteral("second"), "two").errorString, QString());
    QCOMPARE(deleteEntry(&settings, service, QStringLiteral("first")).errorString, QString());

    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(path(QStringLiteral("keystore"))).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0700));
    const QList<QPair<QString, mode_t>> files = filesUnder(path(QStringLiteral("keystore")));
    QVERIFY(!files.isEmpty());
    for (const auto &file : files)
        QVERIFY2((file.second) == 0600, qPrintable(QStringLiteral("%1: %2").arg(file.first).arg(file.second, 0, 8)));
}

QTEST_GUILESS_MAIN(TestSecrecy)
#include "tst_secrecy.moc"
