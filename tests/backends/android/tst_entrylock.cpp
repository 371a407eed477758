// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/entrylock_p.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Pantrelle;

namespace {

const QString alias = QStringLiteral("service/key");

// Where the lock file keeps its bytes: one per alias below 2^31, the save turn at 2^31.
enum class Bytes { Aliases, SaveTurn };

// Whether another process would have to wait for a write lock on bytes of the lock file: a
// process never waits for its own locks, so a child looks.
bool anotherProcessWaits(const QString &lockFile, Bytes bytes)
{
    const QByteArray path = QFile::encodeName(lockFile);
    const pid_t child = ::fork();
    if (child == 0) {
        const int descriptor = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        struct flock64 request = {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;
        request.l_start = bytes == Bytes::Aliases ? 0 : off64_t(1) << 31;
        request.l_len = bytes == Bytes::Aliases ? off64_t(1) << 31 : 1;
        if (descriptor < 0 || ::fcntl(descriptor, F_GETLK64, &request) != 0)
            ::_exit(2);
        ::_exit(request.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
        qFatal("the looking process failed");
    return WEXITSTATUS(status) == 1;
}

enum class Lock { Entry, SharedEntry, WholeFile };
enum class Turn { None, Held, Ended };

} // namespace

Q_DECLARE_METATYPE(Lock)
Q_DECLARE_METATYPE(Turn)

class TestEntryLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveTurn_data();
    void saveTurn();
};

void TestEntryLock::saveTurn_data()
{
    QTest::addColumn<Lock>("lock");
    QTest::addColumn<Turn>("turn");
    QTest::addColumn<bool>("turnTaken");
    QTest::newRow("entry lock alone") << Lock::Entry << Turn::None << false;
    QTest::newRow("entry lock, turn held") << Lock::Entry << Turn::Held << true;
    QTest::newRow("entry lock, turn ended") << Lock::Entry << Turn::Ended << false;
    QTest::newRow("shared entry lock, turn held") << Lock::SharedEntry << Turn::Held << true;
    QTest::newRow("shared entry lock, turn ended") << Lock::SharedEntry << Turn::Ended << false;
    // A whole-file lock holds the turn already, and ending a turn must not cut it out of that lock.
    QTest::newRow("whole file, turn ended") << Lock::WholeFile << Turn::Ended << true;
}

// The save turn orders the saves of processes whatever entries they lock, and leaves the entry lock
// as it was: another process waits for it only while it is held.
void TestEntryLock::saveTurn()
{
    QFETCH(Lock, lock);
    QFETCH(Turn, turn);
    QFETCH(bool, turnTaken);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString settingsFile = directory.filePath(QStringLiteral("settings.ini"));
    const QString lockFile = settingsFile + QLatin1String(".entrylock");

    const std::unique_ptr<EntryLock> entryLock = lock == Lock::WholeFile
        ? std::make_unique<EntryLock>(settingsFile, EntryLock::Exclusive)
        : std::make_unique<EntryLock>(settingsFile, alias,
                                      lock == Lock::SharedEntry ? EntryLock::Shared : EntryLock::Exclusive);
    std::unique_ptr<EntryLock::SaveTurn> saveTurn;
    if (turn != Turn::None)
        saveTurn = std::make_unique<EntryLock::SaveTurn>(*entryLock);
    if (turn == Turn::Ended)
        saveTurn.reset();

    QCOMPARE(anotherProcessWaits(lockFile, Bytes::SaveTurn), turnTaken);
    QVERIFY(anotherProcessWaits(lockFile, Bytes::Aliases));
    entryLock->release();
    QVERIFY(!anotherProcessWaits(lockFile, Bytes::Aliases));
    QVERIFY(!anotherProcessWaits(lockFile, Bytes::SaveTurn));
}

QTEST_GUILESS_MAIN(TestEntryLock)
#include "tst_entrylock.moc"
