// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "secretserviceschema_p.h"

namespace Pantrelle {

namespace SecretServiceSchema {

QString schemaName()
{
    return QStringLiteral("org.pantrelle.Secret");
}

QString serviceAttribute()
{
    return QStringLiteral("service");
}

QString keyAttribute()
{
    return QStringLiteral("key");
}

QString modeAttribute()
{
    return QStringLiteral("pantrelle:mode");
}

QString modeValue(bool isBinary)
{
    return isBinary ? QStringLiteral("binary") : QStringLiteral("text");
}

SecretServiceAttributes itemAttributes(const QString &service, const QString &key, bool isBinary)
{
    SecretServiceAttributes attributes = entryAttributes(service, key);
    attributes.insert(QStringLiteral("xdg:schema"), schemaName());
    attributes.insert(modeAttribute(), modeValue(isBinary));
    return attributes;
}

SecretServiceAttributes entryAttributes(const QString &service, const QString &key)
{
    SecretServiceAttributes attributes = serviceAttributes(service);
    attributes.insert(keyAttribute(), key);
    return attributes;
}

SecretServiceAttributes serviceAttributes(const QString &service)
{
    SecretServiceAttributes attributes;
    attributes.insert(serviceAttribute(), service);
    return attributes;
}

QString label(const QString &service, const QString &key)
{
    return QStringLiteral("%1 (%2)").arg(key, service);
}

QString contentType(bool isBinary)
{
    return isBinary ? QStringLiteral("application/octet-stream") : QStringLiteral("text/plain; charset=utf8");
}

bool isBinary(const SecretServiceAttributes &attributes, const QString &contentType)
{
    const auto mode = attributes.constFind(modeAttribute());
    if (mode != attributes.constEnd())
        return mode.value() == modeValue(true);
    return !contentType.startsWith(QLatin1String("text/"));
}

bool isRepresentable(const QString &name)
{
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isNull())
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 == name.size() || !name.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace SecretServiceSchema

} // namespace Pantrelle
