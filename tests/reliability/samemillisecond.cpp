// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "samemillisecond.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Beyond any settings file of the tests that use it.
constexpr off_t paddedSize = 16384;

QByteArray &rewrittenFile()
{
    static QByteArray path;
    return path;
}

} // namespace

void rewriteInSameMillisecond(const QString &fileName)
{
    rewrittenFile() = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
}

// Exported from the executable, it takes the place of the C library's for Qt too; it hands every
// call on to that one.
extern "C" __attribute__((visibility("default"))) int rename(const char *from, const char *to) noexcept
{
    using Rename = int (*)(const char *, const char *);
    static const auto systemRename = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    struct stat replaced;
    const bool keepsTime = !rewrittenFile().isEmpty() && rewrittenFile() == to && ::stat(to, &replaced) == 0;
    const int result = systemRename(from, to);
    if (result == 0 && keepsTime) {
        // QSettings skips empty lines.
        const int file = ::open(to, O_WRONLY | O_APPEND | O_CLOEXEC);
        const off_t size = file >= 0 ? ::lseek(file, 0, SEEK_END) : paddedSize;
        const QByteArray padding(int(qMax(off_t(0), paddedSize - size)), '\n');
        if (file >= 0 && ::write(file, padding.constData(), size_t(padding.size())) != padding.size())
            std::abort();
        if (file >= 0)
            ::close(file);
        const timespec times[2] = {replaced.st_atim, replaced.st_mtim};
        ::utimensat(AT_FDCWD, to, times, 0);
    }
    return result;
}
