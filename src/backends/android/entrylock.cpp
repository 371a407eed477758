// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/entrylock_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Pantrelle {

namespace {

// The byte of the lock file that stands for alias. It must be the same in every process and every
// build that may share the entry, so it comes from a fixed digest, not from qHash. Aliases that
// meet on one byte only wait for each other.
off_t lockedByte(const QString &alias)
{
    const QByteArray digest = QCryptographicHash::hash(alias.toUtf8(), QCryptographicHash::Sha256);
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(digest.at(i));
    return off_t(value & 0x7fffffff);
}

// The byte of the save turn, just past the last alias byte. It lies beyond what a 32-bit off_t
// reaches, hence the 64-bit request.
constexpr off64_t saveTurnByte = off64_t(0x7fffffff) + 1;

// Waits for a lock of type on length bytes from start, or removes it (F_UNLCK); signals do not
// end the wait.
bool lockRange(int descriptor, off64_t start, off64_t length, short type)
{
    struct flock64 request = {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    while (::fcntl(descriptor, F_SETLKW64, &request) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

EntryLock::SaveTurn::SaveTurn(EntryLock &lock)
    : lock(lock)
{
    lock.setSaveTurn(true);
}

EntryLock::SaveTurn::~SaveTurn()
{
    lock.setSaveTurn(false);
}

EntryLock::EntryLock(const QString &settingsFile, const QString &alias, Mode mode)
{
    lock(settingsFile, lockedByte(alias), 1, mode);
}

EntryLock::EntryLock(const QString &settingsFile, Mode mode)
{
    lock(settingsFile, 0, 0, mode);
    holdsSaveTurn = descriptor >= 0 && mode == Exclusive;
}

// Unlocking the byte under a whole-file lock would cut a hole into that lock, so such a lock
// leaves it alone. Without a lock file the save goes unordered, as the job runs unlocked.
void EntryLock::setSaveTurn(bool held)
{
    if (descriptor < 0 || holdsSaveTurn)
        return;
    lockRange(descriptor, saveTurnByte, 1, held ? F_WRLCK : F_UNLCK);
}

void EntryLock::lock(const QString &settingsFile, off_t start, off_t length, Mode mode)
{
    if (settingsFile.isEmpty())
        return;
    const QFileInfo settings(settingsFile);
    // The settings file's directory may not exist before the first write; the settings would
    // make it anyway.
    if (!QDir().mkpath(settings.absolutePath()))
        return;
    const QByteArray lockFile = QFile::encodeName(settings.absoluteFilePath() + QStringLiteral(".entrylock"));
    descriptor = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;

    if (!lockRange(descriptor, start, length, mode == Exclusive ? F_WRLCK : F_RDLCK)) {
        ::close(descriptor);
        descriptor = -1;
    }
}

EntryLock::~EntryLock()
{
    release();
}

void EntryLock::release()
{
    // Closing releases the lock.
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

} // namespace Pantrelle
