// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "settings/settingsfileguard_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace Pantrelle {

namespace {

// Room beyond the file itself: its last block, Qt's lock file beside it and a growing directory.
constexpr qint64 spareBlocks = 4;

using Contents = QMap<QString, QVariant>;

Contents contentsOf(const QSettings &settings)
{
    Contents contents;
    for (const QString &key : settings.allKeys())
        contents.insert(key, settings.value(key));
    return contents;
}

// What was set and what is read back differ in type where the file keeps only text: a number
// comes back as a string, a list of one string as that string. They are compared as text.
bool sameValue(const QVariant &set, const QVariant &read)
{
    if (set.userType() == QMetaType::QStringList || read.userType() == QMetaType::QStringList)
        return set.toStringList() == read.toStringList();
    if (set.userType() == QMetaType::QString || read.userType() == QMetaType::QString)
        return set.toString() == read.toString();
    return set == read;
}

bool sameContents(const Contents &set, const Contents &read)
{
    if (set.size() != read.size())
        return false;
    for (auto it = set.cbegin(), readIt = read.cbegin(); it != set.cend(); ++it, ++readIt) {
        if (it.key() != readIt.key() || !sameValue(it.value(), readIt.value()))
            return false;
    }
    return true;
}

// QSettings shares what it read of a file among all its objects for that file, and reads the file
// again only when its size or modification time (in milliseconds) has changed since. Moving the
// time on by a millisecond makes the next sync() read what is really on the disk.
bool makeSettingsRead(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat status;
    if (::stat(path.constData(), &status) != 0)
        return false;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = status.st_mtim;
    times[1].tv_nsec += 1000000;
    if (times[1].tv_nsec >= 1000000000) {
        times[1].tv_nsec -= 1000000000;
        ++times[1].tv_sec;
    }
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

// The file's directory, or the nearest one above it that exists: QSettings creates the rest.
QString existingDirectoryOf(const QString &fileName)
{
    QDir directory = QFileInfo(fileName).absoluteDir();
    while (!directory.exists() && !directory.isRoot())
        directory.setPath(QFileInfo(directory.absolutePath()).absolutePath());
    return directory.absolutePath();
}

} // namespace

SettingsFileGuard::SettingsFileGuard(QSettings *settings)
    : settings(settings)
    , fileName(settings->fileName())
{
    QFile file(fileName);
    existed = file.exists();
    if (existed && file.open(QIODevice::ReadOnly))
        original = file.readAll();
}

qint64 SettingsFileGuard::sizeBound(const QString &key, const QVariant &value)
{
    if (value.isNull())
        return 0;
    // The INI writer escapes a key's character as at most six ("%UXXXX"), a byte of a byte array
    // as at most four ("\xff"), a character of a string as at most six ("\xffff"), and adds a
    // group header, quotes, "@ByteArray()", "=" and the line end.
    const qint64 valueBound = value.userType() == QMetaType::QByteArray ? 4 * qint64(value.toByteArray().size())
                                                                         : 6 * qint64(value.toString().size());
    return 2 * 6 * qint64(key.size()) + valueBound + 32;
}

bool SettingsFileGuard::hasRoomFor(qint64 addedBytes) const
{
    struct statvfs fileSystem;
    // Where the file system cannot tell, the check after saving still guards the file.
    if (fileName.isEmpty() || ::statvfs(QFile::encodeName(existingDirectoryOf(fileName)).constData(), &fileSystem) != 0)
        return true;
    const qint64 available = qint64(fileSystem.f_bavail) * qint64(fileSystem.f_frsize);
    const qint64 needed = qint64(original.size()) + addedBytes + spareBlocks * qint64(fileSystem.f_bsize);
    return available >= needed;
}

bool SettingsFileGuard::confirmSaved()
{
    if (fileName.isEmpty())
        return true;
    // Opened on the same file, it shares what the settings hold, until it reads the disk.
    QSettings reader(fileName, settings->format());
    const Contents saved = contentsOf(reader);
    if (makeSettingsRead(fileName)) {
        reader.sync();
        if (reader.status() == QSettings::NoError && sameContents(saved, contentsOf(reader)))
            return true;
    } else if (saved.isEmpty() && !QFile::exists(fileName)) {
        return true;
    }
    putOriginalBack();
    makeSettingsRead(fileName);
    reader.sync();
    return false;
}

bool SettingsFileGuard::putOriginalBack() const
{
    if (!existed)
        return QFile::remove(fileName);
    // Unbuffered, so that a write cut short is seen here and not lost in a flush on closing.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(original) != original.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Pantrelle
