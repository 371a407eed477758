// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "dbusfloor.h"

#include "secretservicetypes_p.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

namespace Names = Pantrelle::SecretServiceNames;

namespace {

using Attributes = QMap<QString, QString>;

QDBusMessage call(const QDBusObjectPath &object, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(Names::service(), object.path(), interface, method);
}

QDBusMessage property(const QDBusObjectPath &object, const QString &interface, const QString &name)
{
    QDBusMessage message = call(object, Names::propertiesInterface(), QStringLiteral("Get"));
    message << interface << name;
    return message;
}

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

QVariant firstArgument(const QDBusMessage &reply)
{
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first();
}

Attributes attributesOf(const QDBusMessage &reply)
{
    return qdbus_cast<Attributes>(qdbus_cast<QDBusVariant>(firstArgument(reply)).variant());
}

} // namespace

DBusFloor::DBusFloor(const QDBusConnection &connection)
    : m_connection(connection)
    , m_cipher(std::make_unique<Pantrelle::SessionCipher>(Pantrelle::SessionCipher::dhAesAlgorithm()))
{
    Pantrelle::registerSecretServiceTypes();
    QDBusMessage open = call(QDBusObjectPath(Names::servicePath()), Names::serviceInterface(), QStringLiteral("OpenSession"));
    open << m_cipher->algorithm() << QVariant::fromValue(QDBusVariant(m_cipher->publicKey()));
    const QDBusMessage reply = m_connection.call(open);
    if (!answered(reply) || reply.arguments().size() != 2)
        return;
    if (m_cipher->agree(qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toByteArray()))
        m_session = qdbus_cast<QDBusObjectPath>(reply.arguments().at(1));
}

DBusFloor::~DBusFloor()
{
    if (isOpen())
        m_connection.call(call(m_session, Names::sessionInterface(), QStringLiteral("Close")));
}

QDBusObjectPath DBusFloor::unlockedCollection()
{
    QDBusMessage alias = call(QDBusObjectPath(Names::servicePath()), Names::serviceInterface(), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const auto collection = qdbus_cast<QDBusObjectPath>(firstArgument(m_connection.call(alias)));
    const QDBusMessage locked = m_connection.call(property(collection, Names::collectionInterface(), QStringLiteral("Locked")));
    if (!answered(locked) || qdbus_cast<QDBusVariant>(firstArgument(locked)).variant().toBool())
        return QDBusObjectPath();
    return collection;
}

QList<QDBusObjectPath> DBusFloor::searchService(const Attributes &attributes)
{
    QDBusMessage alias = call(QDBusObjectPath(Names::servicePath()), Names::serviceInterface(), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QString prefix = qdbus_cast<QDBusObjectPath>(firstArgument(m_connection.call(alias))).path() + QLatin1Char('/');
    QDBusMessage message = call(QDBusObjectPath(Names::servicePath()), Names::serviceInterface(), QStringLiteral("SearchItems"));
    message << QVariant::fromValue(attributes);
    QList<QDBusObjectPath> items;
    for (const QDBusObjectPath &item : qdbus_cast<QList<QDBusObjectPath>>(firstArgument(m_connection.call(message)))) {
        if (item.path().startsWith(prefix))
            items.append(item);
    }
    return items;
}

QList<QDBusObjectPath> DBusFloor::search(const QDBusObjectPath &collection, const Attributes &attributes)
{
    QDBusMessage message = call(collection, Names::collectionInterface(), QStringLiteral("SearchItems"));
    message << QVariant::fromValue(attributes);
    return qdbus_cast<QList<QDBusObjectPath>>(firstArgument(m_connection.call(message)));
}

bool DBusFloor::write(const QString &service, const QString &key, const QByteArray &secret)
{
    Pantrelle::SecretServiceSecret transported{m_session, QByteArray(), QByteArray(), QStringLiteral("application/octet-stream")};
    if (!m_cipher->encrypt(secret, &transported.parameters, &transported.value))
        return false;
    const QList<QDBusObjectPath> items = search(unlockedCollection(), {{QStringLiteral("service"), service}, {QStringLiteral("key"), key}});
    if (items.isEmpty())
        return false;
    Attributes attributes = attributesOf(m_connection.call(property(items.first(), Names::itemInterface(), QStringLiteral("Attributes"))));
    QDBusMessage setSecret = call(items.first(), Names::itemInterface(), QStringLiteral("SetSecret"));
    setSecret << QVariant::fromValue(transported);
    if (!answered(m_connection.call(setSecret)))
        return false;
    // The mode attribute is written only when it changes, as the client does.
    if (attributes.value(QStringLiteral("pantrelle:mode")) == QStringLiteral("binary"))
        return true;
    attributes.insert(QStringLiteral("pantrelle:mode"), QStringLiteral("binary"));
    QDBusMessage setAttributes = call(items.first(), Names::propertiesInterface(), QStringLiteral("Set"));
    setAttributes << Names::itemInterface() << QStringLiteral("Attributes")
                  << QVariant::fromValue(QDBusVariant(QVariant::fromValue(attributes)));
    return answered(m_connection.call(setAttributes));
}

bool DBusFloor::read(const QString &service, const QString &key, QByteArray *secret)
{
    const QList<QDBusObjectPath> items = searchService({{QStringLiteral("service"), service}, {QStringLiteral("key"), key}});
    if (items.isEmpty())
        return false;
    QDBusMessage getSecret = call(items.first(), Names::itemInterface(), QStringLiteral("GetSecret"));
    getSecret << QVariant::fromValue(m_session);
    const QDBusMessage reply = m_connection.call(getSecret);
    const QDBusMessage attributes = m_connection.call(property(items.first(), Names::itemInterface(), QStringLiteral("Attributes")));
    const auto transported = qdbus_cast<Pantrelle::SecretServiceSecret>(firstArgument(reply));
    return answered(reply) && answered(attributes) && m_cipher->decrypt(transported.parameters, transported.value, secret);
}

bool DBusFloor::remove(const QString &service, const QString &key)
{
    const QList<QDBusObjectPath> items = searchService({{QStringLiteral("service"), service}, {QStringLiteral("key"), key}});
    for (const QDBusObjectPath &item : items) {
        if (!answered(m_connection.call(call(item, Names::itemInterface(), QStringLiteral("Delete")))))
            return false;
    }
    return !items.isEmpty();
}

bool DBusFloor::list(const QString &service, QStringList *keys)
{
    keys->clear();
    for (const QDBusObjectPath &item : search(unlockedCollection(), {{QStringLiteral("service"), service}})) {
        const Attributes attributes = attributesOf(m_connection.call(property(item, Names::itemInterface(), QStringLiteral("Attributes"))));
        keys->append(attributes.value(QStringLiteral("key")));
    }
    return true;
}
