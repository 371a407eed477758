// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobrunner.h"

#include <pantrelle/keychain.h>

#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The files below directory that hold secret anywhere in their bytes. Only regular files: opening
// a FIFO that another process made waits for a writer that may never come.
QStringList filesHolding(const QString &directory, const QByteArray &secret)
{
    QStringList holding;
    QDirIterator files(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
            holding.append(file.fileName());
    }
    return holding;
}

QByteArray uniqueSecret(const char *what)
{
    return QByteArray("pantrelle-no-bus-") + what + '-' + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

// Without a session bus a desktop has no keyring to keep secrets in: every job fails with
// NoBackendAvailable and a message that says so, at once, and no secret goes to any file
// instead.
class TestSecretServiceNoBus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyJobFails();
    void commandFailsAndWritesNothing_data();
    void commandFailsAndWritesNothing();
};

void TestSecretServiceNoBus::initTestCase()
{
    // Read by the first use of the session bus, which this process has not made yet.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pantrelle-no-bus");
    // The temporary directory of this process's jobs is one of the test's own, as the command's
    // is: the machine's holds whatever other processes keep there, far more than a test should read.
    const QString temporary = QDir::home().filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary));
    qputenv("TMPDIR", QFile::encodeName(temporary));
    QCOMPARE(QDir::tempPath(), temporary);
    QVERIFY(qEnvironmentVariableIsEmpty("PANTRELLE_BACKEND"));
}

void TestSecretServiceNoBus::everyJobFails()
{
    QVERIFY(!Pantrelle::isAvailable());
    const QByteArray secret = uniqueSecret("job");
    Pantrelle::ListPasswordsJob list(QStringLiteral("nobus"));
    list.setAutoDelete(false);
    Pantrelle::DeleteAllPasswordsJob clear(QStringLiteral("nobus"));
    clear.setAutoDelete(false);
    const JobResult results[] = {writeEntry(nullptr, QStringLiteral("nobus"), QStringLiteral("k"), secret),
                                 readEntry(nullptr, QStringLiteral("nobus"), QStringLiteral("k")),
                                 deleteEntry(nullptr, QStringLiteral("nobus"), QStringLiteral("k")), runJob(&list),
                                 runJob(&clear)};
    for (const JobResult &result : results) {
        QCOMPARE(result.error, Pantrelle::NoBackendAvailable);
        QCOMPARE(result.errorString, QStringLiteral("There is no D-Bus session bus"));
        QCOMPARE(result.finishedCount, 1);
    }
    QCOMPARE(filesHolding(QDir::homePath(), secret), QStringList());
    QCOMPARE(filesHolding(QDir::tempPath(), secret), QStringList());
}

void TestSecretServiceNoBus::commandFailsAndWritesNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("address of no bus") << "unix:path=/nonexistent/pantrelle-no-bus";
    QTest::newRow("no address, no display") << QString();
}

// The installed command with no configuration, in a session without a bus: exit status 5, the
// reason on standard error, and the secret in no file of its home, its XDG directories or the
// temporary directory.
void TestSecretServiceNoBus::commandFailsAndWritesNothing()
{
    QFETCH(QString, address);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "PANTRELLE_BACKEND",
                             "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    if (!address.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("tmp")));

    const QByteArray secret = uniqueSecret("command");
    QProcess command;
    command.setProcessEnvironment(environment);
    command.start(QStringLiteral(PANTRELLE_COMMAND), {QStringLiteral("write"), QStringLiteral("nobus"), QStringLiteral("k")});
    QVERIFY(command.waitForStarted());
    command.write(secret);
    command.closeWriteChannel();
    QVERIFY(command.waitForFinished(30000));
    QCOMPARE(command.exitCode(), int(Pantrelle::NoBackendAvailable));
    const QByteArray error = command.readAllStandardError();
    QVERIFY2(error.contains("session bus"), error.constData());
    QCOMPARE(filesHolding(home.path(), secret), QStringList());
}

QTEST_GUILESS_MAIN(TestSecretServiceNoBus)
#include "tst_secretservicenobus.moc"
