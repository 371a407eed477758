// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "settings/servicesettingsname_p.h"

#include <QtCore/QFile>
#include <QtCore/QLatin1String>
#include <QtCore/QStringList>

#include <climits>

namespace Pantrelle {

namespace {

// The longest name QSettings gives a file of its own beside the settings: the temporary file that
// each save writes and renames over them, the name and ".conf" followed by a dot and six random
// characters.
const QLatin1String longestFileSuffix(".conf.XXXXXX");

bool fitsFileName(const QString &name, int suffixLength)
{
    return QFile::encodeName(name).size() + suffixLength <= NAME_MAX;
}

} // namespace

bool serviceNamesSettingsFile(const QString &service)
{
    if (service.isEmpty() || service.contains(QChar(0)))
        return false;
    const QStringList parts = service.split(QLatin1Char('/'));
    // The folders the path reaches, with empty and "." parts dropped and each ".." taking the
    // folder before it back.
    QStringList folders;
    for (int i = 0; i < parts.size() - 1; ++i) {
        const QString &part = parts.at(i);
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part != QLatin1String("..")) {
            folders.append(part);
            continue;
        }
        if (folders.isEmpty())
            return false;
        folders.removeLast();
    }
    for (const QString &folder : folders) {
        if (!fitsFileName(folder, 0))
            return false;
    }
    // The last part is the start of the file's own name, so even ".." there names a file
    // ("...conf") in the folder reached.
    return fitsFileName(parts.last(), longestFileSuffix.size());
}

} // namespace Pantrelle
