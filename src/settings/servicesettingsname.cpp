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

// QSettings makes no settings file whose lock file, the name followed by ".conf.lock", cannot be
// made. Names a little shorter than that limit take one save and no second one (each save's
// temporary file adds ".conf" and seven characters); earlier releases stored entries under them,
// so they stay readable and their later saves fail as Qt reports them.
const QLatin1String longestFileSuffix(".conf.lock");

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
