// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "settings/datamode_p.h"

#include <QtCore/QLatin1String>
#include <QtCore/QtGlobal>

namespace Pantrelle {

QString dataModeToString(DataMode mode)
{
    switch (mode) {
    case DataMode::Text:
        return QStringLiteral("Text");
    case DataMode::Binary:
        return QStringLiteral("Binary");
    }
    return QString();
}

// The numeric forms, one above the enumeration values, keep entries that hold the mode as a
// number readable; they are never written.
DataMode stringToDataMode(const QString &mode)
{
    if (mode == QLatin1String("Text") || mode == QLatin1String("1"))
        return DataMode::Text;
    if (mode == QLatin1String("Binary") || mode == QLatin1String("2"))
        return DataMode::Binary;
    qCritical("Unexpected mode string '%s'", mode.toLocal8Bit().constData());
    return DataMode::Text;
}

} // namespace Pantrelle
