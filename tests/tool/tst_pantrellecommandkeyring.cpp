// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "privatekeyring.h"

#include <QProcess>
#include <QtTest/QtTest>

namespace {

const QString service = QStringLiteral("org.pantrelle.command");

struct CommandRun
{
    int exitCode = -1;
    QByteArray output;
    QByteArray error;
};

} // namespace

// The installed command with no configuration, in a session whose keyring is the private one:
// what it writes secret-tool finds with the same bytes, what secret-tool stores it reads, and
// its list and delete agree with secret-tool.
class TestPantrelleCommandKeyring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void helpNamesTheKeyring();
    void writeThenSecretToolLookup_data();
    void writeThenSecretToolLookup();
    void secretToolStoreThenRead();
    void listAndDeleteAgreeWithSecretTool();

private:
    CommandRun run(const QStringList &arguments, const QByteArray &input = QByteArray()) const;

    PrivateKeyring keyring;
};

void TestPantrelleCommandKeyring::initTestCase()
{
    QVERIFY2(keyring.startBus(), qPrintable(keyring.errorString()));
    QVERIFY2(keyring.startKeyring(), qPrintable(keyring.errorString()));
}

CommandRun TestPantrelleCommandKeyring::run(const QStringList &arguments, const QByteArray &input) const
{
    QProcessEnvironment environment = keyring.environment();
    environment.remove(QStringLiteral("PANTRELLE_BACKEND"));
    QProcess command;
    command.setProcessEnvironment(environment);
    command.start(QStringLiteral(PANTRELLE_COMMAND), arguments);
    CommandRun result;
    if (!command.waitForStarted())
        return result;
    command.write(input);
    command.closeWriteChannel();
    if (!command.waitForFinished(60000))
        return result;
    result.exitCode = command.exitCode();
    result.output = command.readAllStandardOutput();
    result.error = command.readAllStandardError();
    return result;
}

void TestPantrelleCommandKeyring::helpNamesTheKeyring()
{
    const CommandRun help = run({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.output.contains("Secret") && help.output.contains("PANTRELLE_BACKEND"), help.output.constData());
}

void TestPantrelleCommandKeyring::writeThenSecretToolLookup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<bool>("binary");
    QTest::newRow("text") << "text entry" << QString::fromUtf8("pässwörd ✓").toUtf8() << false;
    QTest::newRow("binary") << "binary entry" << QByteArray("\x00\x01\xfe\xff bytes\n", 11) << true;
}

void TestPantrelleCommandKeyring::writeThenSecretToolLookup()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, secret);
    QFETCH(bool, binary);
    QStringList write{QStringLiteral("write"), service, key};
    if (binary)
        write << QStringLiteral("--binary");
    const CommandRun written = run(write, secret);
    QVERIFY2(written.exitCode == 0, written.error.constData());
    QCOMPARE(keyring.secretTool({QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("key"), key}),
             secret);
    QStringList read{QStringLiteral("read"), service, key};
    if (binary)
        read << QStringLiteral("--binary");
    QCOMPARE(run(read).output, secret);
}

void TestPantrelleCommandKeyring::secretToolStoreThenRead()
{
    const QByteArray secret = "stored by secret-tool";
    QVERIFY(!keyring.secretTool({QStringLiteral("store"), QStringLiteral("--label=tool"), QStringLiteral("service"), service,
                                 QStringLiteral("key"), QStringLiteral("from tool")},
                                secret)
                 .isNull());
    const CommandRun read = run({QStringLiteral("read"), service, QStringLiteral("from tool")});
    QVERIFY2(read.exitCode == 0, read.error.constData());
    QCOMPARE(read.output, secret);
}

void TestPantrelleCommandKeyring::listAndDeleteAgreeWithSecretTool()
{
    QCOMPARE(run({QStringLiteral("write"), service, QStringLiteral("to delete")}, "gone soon").exitCode, 0);
    const CommandRun listed = run({QStringLiteral("list"), service});
    QCOMPARE(listed.exitCode, 0);
    QStringList keys = QString::fromUtf8(listed.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    keys.sort();
    QCOMPARE(keys, keyring.secretToolAttributes({QStringLiteral("service"), service}, QStringLiteral("key")));
    QVERIFY(keys.contains(QStringLiteral("to delete")));

    QCOMPARE(run({QStringLiteral("delete"), service, QStringLiteral("to delete")}).exitCode, 0);
    QVERIFY(keyring.secretTool({QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("key"),
                                QStringLiteral("to delete")})
                .isNull());
    // As everywhere, a delete of an entry that is not there says so.
    QCOMPARE(run({QStringLiteral("delete"), service, QStringLiteral("to delete")}).exitCode, 1);
}

QTEST_GUILESS_MAIN(TestPantrelleCommandKeyring)
#include "tst_pantrellecommandkeyring.moc"
