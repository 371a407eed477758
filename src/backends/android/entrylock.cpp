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

} // namespace

EntryLock::EntryLock(const QString &settingsFile, const QString &alias, Mode mode)
{
    lock(settingsFile, lockedByte(alias), 1, mode);
}

EntryLock::EntryLock(const QString &settingsFile, Mode mode)
{
    lock(settingsFile, 0, 0, mode);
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

    struct flock request = {};
    request.l_type = mode == Exclusive ? F_WRLCK : F_RDLCK;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    while (::fcntl(descriptor, F_SETLKW, &request) != 0) {
        if (errno != EINTR) {
            ::close(descriptor);
            descriptor = -1;
            return;
        }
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
