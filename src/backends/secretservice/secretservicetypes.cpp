// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "secretservicetypes_p.h"

#include <QtDBus/QDBusMetaType>

#include <mutex>

namespace Pantrelle {

namespace SecretServiceNames {

QString service()
{
    return QStringLiteral("org.freedesktop.secrets");
}

QString servicePath()
{
    return QStringLiteral("/org/freedesktop/secrets");
}

QString serviceInterface()
{
    return QStringLiteral("org.freedesktop.Secret.Service");
}

QString collectionInterface()
{
    return QStringLiteral("org.freedesktop.Secret.Collection");
}

QString itemInterface()
{
    return QStringLiteral("org.freedesktop.Secret.Item");
}

QString sessionInterface()
{
    return QStringLiteral("org.freedesktop.Secret.Session");
}

QString promptInterface()
{
    return QStringLiteral("org.freedesktop.Secret.Prompt");
}

QString propertiesInterface()
{
    return QStringLiteral("org.freedesktop.DBus.Properties");
}

QDBusObjectPath none()
{
    return QDBusObjectPath(QStringLiteral("/"));
}

} // namespace SecretServiceNames

QDBusArgument &operator<<(QDBusArgument &argument, const SecretServiceSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SecretServiceSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

void registerSecretServiceTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        qDBusRegisterMetaType<SecretServiceSecret>();
        qDBusRegisterMetaType<SecretServiceAttributes>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    });
}

} // namespace Pantrelle
