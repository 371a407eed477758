// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// The VM handles some SIGSEGV, SIGBUS, SIGILL and SIGFPE itself. A handler put over its own
// after the library has started the VM, as Qt 6's QtTest puts its crash handler when a test run
// starts, makes those signals crashes of the test; the next job puts the VM's handler back.
#include <jobrunner.h>

#include <pantrelle/keychain.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <csignal>

class TestVmSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jobsPutTheVmHandlerBack_data();
    void jobsPutTheVmHandlerBack();
};

namespace {

void foreignHandler(int, siginfo_t *, void *)
{
}

// The shared object that holds the signal's handler.
QString handlerOwner(int signalNumber)
{
    struct sigaction action;
    if (sigaction(signalNumber, nullptr, &action) != 0)
        return QString();
    const void *handler = (action.sa_flags & SA_SIGINFO) ? reinterpret_cast<void *>(action.sa_sigaction)
                                                         : reinterpret_cast<void *>(action.sa_handler);
    Dl_info info;
    if (dladdr(handler, &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

}

void TestVmSignals::jobsPutTheVmHandlerBack_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGSEGV") << SIGSEGV;
    QTest::newRow("SIGBUS") << SIGBUS;
    QTest::newRow("SIGILL") << SIGILL;
    QTest::newRow("SIGFPE") << SIGFPE;
}

void TestVmSignals::jobsPutTheVmHandlerBack()
{
    QFETCH(int, signalNumber);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QSettings settings(directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);

    struct sigaction foreign = {};
    foreign.sa_sigaction = foreignHandler;
    foreign.sa_flags = SA_SIGINFO;
    sigemptyset(&foreign.sa_mask);
    QCOMPARE(sigaction(signalNumber, &foreign, nullptr), 0);
    QCOMPARE(handlerOwner(signalNumber), QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    const JobResult write = writeEntry(&settings, QStringLiteral("org.pantrelle.signals"), QStringLiteral("key"),
                                       QByteArrayLiteral("secret"));
    QCOMPARE(write.error, Pantrelle::NoError);
    QVERIFY2(handlerOwner(signalNumber).startsWith(QLatin1String("libjvm")), qPrintable(handlerOwner(signalNumber)));
}

QTEST_GUILESS_MAIN(TestVmSignals)
#include "tst_vmsignals.moc"
