// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "settings/settingsfileguard_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace Pantrelle {

namespace {

// Room beyond the file itself: its last block, Qt's lock file beside it and a growing directory.
constexpr qint64 spareBlocks = 4;

// A write cut short leaves the first part of the text that QSettings meant to write. The INI text
// it writes holds one line per key, a section header ("[...]", a bracket that begins a key is
// escaped) before the keys of each section and empty lines between sections, and ends with a line
// end. So the text is whole when it ends with a line end and holds as many key lines as there are
// keys: a cut loses the line end or a line.
bool isWholeIniText(const QByteArray &text, int keyCount)
{
    if (keyCount == 0)
        return text.isEmpty() || text.endsWith('\n');
    if (!text.endsWith('\n'))
        return false;
    int keyLines = 0;
    for (int start = 0; start < text.size();) {
        const int end = text.indexOf('\n', start);
        const QByteArray line = QByteArray::fromRawData(text.constData() + start, end - start).trimmed();
        if (!line.isEmpty() && !line.startsWith('['))
            ++keyLines;
        start = end + 1;
    }
    return keyLines == keyCount;
}

// The file's modification time in whole milliseconds, as QSettings compares it; false when the
// file is not there.
bool modificationTime(const QByteArray &path, qint64 *milliseconds)
{
    struct stat status;
    if (::stat(path.constData(), &status) != 0)
        return false;
    *milliseconds = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return true;
}

// Moves the file's modification time on to the millisecond after earlier, unless it is later
// already. Where that fails the file keeps the time it has: nothing better is left to do.
void setTimeLaterThan(const QByteArray &path, qint64 earlier)
{
    qint64 current = 0;
    if (!modificationTime(path, &current) || current > earlier)
        return;
    const qint64 later = earlier + 1;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(later / 1000);
    times[1].tv_nsec = long(later % 1000) * 1000000;
    ::utimensat(AT_FDCWD, path.constData(), times, 0);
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
    if (!fileName.isEmpty())
        hasReplacedTime = modificationTime(QFile::encodeName(fileName), &replacedTime);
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

void SettingsFileGuard::markNewVersion()
{
    if (hasReplacedTime)
        setTimeLaterThan(QFile::encodeName(fileName), replacedTime);
}

bool SettingsFileGuard::confirmSaved()
{
    // Other formats are no INI text; for them the check of the room before saving is all there is.
    if (fileName.isEmpty()
        || (settings->format() != QSettings::NativeFormat && settings->format() != QSettings::IniFormat))
        return true;
    // Opened on the same file, it shares what the settings hold, until it reads the disk.
    QSettings reader(fileName, settings->format());
    QFile file(fileName);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (isWholeIniText(text, reader.allKeys().size()))
        return true;
    // The settings hold what they saved under the cut file's time: whatever the file holds after
    // the repair must come under a later one for them to read it.
    const QByteArray path = QFile::encodeName(fileName);
    qint64 cutFileTime = 0;
    const bool cutFileThere = modificationTime(path, &cutFileTime);
    putOriginalBack();
    if (cutFileThere)
        setTimeLaterThan(path, cutFileTime);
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
