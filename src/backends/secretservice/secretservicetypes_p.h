// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SECRETSERVICETYPES_P_H
#define PANTRELLE_SECRETSERVICETYPES_P_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusObjectPath>

namespace Pantrelle {

// The names on the bus of the freedesktop Secret Service.
namespace SecretServiceNames {
QString service();
QString servicePath();
QString serviceInterface();
QString collectionInterface();
QString itemInterface();
QString sessionInterface();
QString promptInterface();
QString propertiesInterface();
// The object path "/" that stands for "none" in replies.
QDBusObjectPath none();
} // namespace SecretServiceNames

// A secret as it crosses the bus: (oayays), the session it is encrypted for, the algorithm's
// parameters (the IV), the encrypted value and its content type.
struct SecretServiceSecret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

using SecretServiceAttributes = QMap<QString, QString>;

QDBusArgument &operator<<(QDBusArgument &argument, const SecretServiceSecret &secret);
const QDBusArgument &operator>>(const QDBusArgument &argument, SecretServiceSecret &secret);

// Makes the bus types above known to Qt D-Bus; cheap after the first call, safe on any thread.
void registerSecretServiceTypes();

} // namespace Pantrelle

Q_DECLARE_METATYPE(Pantrelle::SecretServiceSecret)

#endif
