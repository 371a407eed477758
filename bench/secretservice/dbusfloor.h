// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_DBUSFLOOR_H
#define PANTRELLE_BENCH_DBUSFLOOR_H

#include "sessioncipher_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusObjectPath>

#include <memory>

// The floor of the jobs on the keyring: the D-Bus calls the client makes for each operation, made
// one after another with blocking calls by the least code that Qt D-Bus allows, over a session
// encrypted as the client's. Each returns whether every call succeeded.
class DBusFloor
{
public:
    explicit DBusFloor(const QDBusConnection &connection);
    ~DBusFloor();

    bool isOpen() const { return !m_session.path().isEmpty(); }

    // An existing entry gets the new secret, and the mode attribute when it changes, as the
    // client's store does.
    bool write(const QString &service, const QString &key, const QByteArray &secret);
    bool read(const QString &service, const QString &key, QByteArray *secret);
    bool remove(const QString &service, const QString &key);
    bool list(const QString &service, QStringList *keys);

private:
    // ReadAlias("default") and the Locked property: what every operation asks first.
    QDBusObjectPath unlockedCollection();
    QList<QDBusObjectPath> search(const QDBusObjectPath &collection, const QMap<QString, QString> &attributes);
    // ReadAlias("default") and the service's SearchItems: the unlocked items of the default
    // collection, as reads and deletes find them.
    QList<QDBusObjectPath> searchService(const QMap<QString, QString> &attributes);

    QDBusConnection m_connection;
    std::unique_ptr<Pantrelle::SessionCipher> m_cipher;
    QDBusObjectPath m_session;
};

#endif
