// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "settings/settingskey_p.h"

#include <QtCore/QLatin1String>
#include <QtCore/QSettings>
#include <QtCore/QStringList>

namespace Pantrelle {

QString normalizedSettingsKey(const QString &key)
{
    // Most keys hold nothing to fold, and a listing folds every key of the service.
    const QLatin1Char slash('/');
    if (!key.startsWith(slash) && !key.endsWith(slash) && !key.contains(QLatin1String("//")))
        return key;
    return key.split(slash, Qt::SkipEmptyParts).join(slash);
}

bool settingsKeepKey(const QSettings &settings, const QString &key)
{
    if (settings.format() != QSettings::IniFormat && settings.format() != QSettings::NativeFormat)
        return true;
    const QString group = settings.group();
    const QString fullKey = normalizedSettingsKey(group.isEmpty() ? key : group + QLatin1Char('/') + key);
    const QString firstGroup = fullKey.section(QLatin1Char('/'), 0, 0);
    // A key without a group lands in the file's general section itself and reads back as it is.
    if (firstGroup == fullKey)
        return true;
    return firstGroup == QLatin1String("General")
        || firstGroup.compare(QLatin1String("general"), Qt::CaseInsensitive) != 0;
}

} // namespace Pantrelle
