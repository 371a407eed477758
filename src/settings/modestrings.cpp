// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "job_p.h"

#include <QtCore/QLatin1String>
#include <QtCore/QtGlobal>

namespace Pantrelle {

QString JobPrivate::modeToString(Mode mode)
{
    switch (mode) {
    case Text:
        return QStringLiteral("Text");
    case Binary:
        return QStringLiteral("Binary");
    }
    return QString();
}

// The numeric forms, one above the enumeration values, keep entries that hold the mode as a
// number readable; they are never written.
JobPrivate::Mode JobPrivate::stringToMode(const QString &mode)
{
    if (mode == QLatin1String("Text") || mode == QLatin1String("1"))
        return Text;
    if (mode == QLatin1String("Binary") || mode == QLatin1String("2"))
        return Binary;
    qCritical("Unexpected mode string '%s'", mode.toLocal8Bit().constData());
    return Text;
}

} // namespace Pantrelle
