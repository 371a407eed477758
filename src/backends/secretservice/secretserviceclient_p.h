// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SECRETSERVICECLIENT_P_H
#define PANTRELLE_SECRETSERVICECLIENT_P_H

#include "secretserviceresult_p.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusObjectPath>

#include <functional>
#include <memory>

class QDBusMessage;
class QDBusVariant;

namespace Pantrelle {

class SessionCipher;

// Bounds of a client's waits. Every call to the service has the call time-out; a prompt the
// service shows waits at most the prompt time-out, so no operation can wait forever.
struct SecretServiceTimeouts
{
    int callMs = 25000;
    int promptMs = 120000;
};

// The entries of a service in the freedesktop Secret Service (org.freedesktop.secrets on the
// session bus), over Qt D-Bus alone.
//
// Each entry is one item in the collection of the alias "default", labelled "<key> (<service>)",
// with the attributes "service" and "key" holding its names, "xdg:schema" =
// "org.pantrelle.Secret", and its mode both in "pantrelle:mode" and in the secret's content type
// (secretserviceschema_p.h). Reads also take items that other clients stored with the two
// names; list() and clear() take every item of the service that has a "key" attribute, so that
// they agree with lookup(). Without a default collection, store() asks the service to create
// one (the service prompts for its password) and the other operations find nothing.
//
// Secrets cross the bus encrypted: the client opens a "dh-ietf1024-sha256-aes128-cbc-pkcs7"
// session on first use and keeps it until the service goes away; only a service that offers
// no such session gets "plain". Every operation that finds items in a locked collection first
// unlocks it, through the service's prompt; a read or a delete of an entry that is not there asks
// for nothing. A prompt without an answer within the prompt time-out is left to the user.
//
// Threads: the client lives on the thread that made it, which needs a running event loop;
// each operation returns at once and later calls its callback exactly once on that thread,
// never from inside the starting call. Operations may overlap. Destroying the client drops
// the callbacks of the operations still running and closes the session without waiting.
class SecretServiceClient : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const SecretServiceReply &reply)>;

    // A client of the session bus of the process (DBUS_SESSION_BUS_ADDRESS).
    explicit SecretServiceClient(QObject *parent = nullptr);
    // A client of the given connection, with the given bounds. `encrypted` false asks only for a
    // "plain" session, where secrets cross the bus as they are: for diagnosis.
    SecretServiceClient(const QDBusConnection &connection, const SecretServiceTimeouts &timeouts, bool encrypted = true,
                        QObject *parent = nullptr);
    ~SecretServiceClient() override;

    // Writes the secret of (service, key), replacing any item with those names.
    void store(const QString &service, const QString &key, const QByteArray &secret, bool isBinary, Callback done);
    // Reads the secret of (service, key): reply.secret and reply.isBinary, or NotFound.
    void lookup(const QString &service, const QString &key, Callback done);
    // Deletes every item of (service, key), or reports NotFound.
    void remove(const QString &service, const QString &key, Callback done);
    // The keys of the service, each once: reply.keys.
    void list(const QString &service, Callback done);
    // Deletes every entry of the service; none is not a failure.
    void clear(const QString &service, Callback done);

    // The algorithm of the open session, empty before the first operation opened one.
    QString sessionAlgorithm() const;

private:
    struct Operation;
    using OperationPointer = std::shared_ptr<Operation>;
    using ReplyHandler = std::function<void(const QDBusMessage &reply)>;
    using ErrorHandler = std::function<bool(const QDBusMessage &error)>;
    using RepliesHandler = std::function<void(const QVector<QDBusMessage> &replies)>;
    using CollectionHandler = std::function<void(const QDBusObjectPath &collection)>;
    struct Entry
    {
        QDBusObjectPath item;
        QString key;
    };
    using EntriesHandler = std::function<void(const QVector<Entry> &entries)>;

    OperationPointer begin(Callback done);
    void finish(const OperationPointer &operation, SecretServiceReply reply);
    void fail(const OperationPointer &operation, SecretServiceResult result, const QString &detail = QString());
    void failLater(const OperationPointer &operation, SecretServiceResult result);
    bool namesAreRepresentable(const OperationPointer &operation, const QStringList &names);

    void call(const OperationPointer &operation, const QDBusMessage &message, ReplyHandler onReply,
              ErrorHandler onError = ErrorHandler());
    void callAll(const OperationPointer &operation, const QVector<QDBusMessage> &messages, RepliesHandler onReplies);
    void runPrompt(const OperationPointer &operation, const QDBusObjectPath &prompt,
                   std::function<void(const QDBusVariant &promptResult)> onCompleted);
    void runPrompts(const OperationPointer &operation, QVector<QDBusObjectPath> prompts, std::function<void()> onDone);

    void withSession(const OperationPointer &operation, std::function<void()> then);
    void openSession(const QString &algorithm);
    void sessionOpened(const QString &error, SecretServiceResult result);
    void withCollection(const OperationPointer &operation, bool createIfMissing, CollectionHandler then);
    void createDefaultCollection(const OperationPointer &operation, CollectionHandler then);
    void unlock(const OperationPointer &operation, const QDBusObjectPath &collection, CollectionHandler then);
    // The items of the collection with the attributes, once the collection is unlocked.
    void findItems(const OperationPointer &operation, const QDBusObjectPath &collection,
                   const QMap<QString, QString> &attributes, std::function<void(const QList<QDBusObjectPath> &)> then);
    // The same for the default collection, found by its alias; none without one.
    void findInDefaultCollection(const OperationPointer &operation, const QMap<QString, QString> &attributes,
                                 std::function<void(const QList<QDBusObjectPath> &)> then);
    void searchItems(const OperationPointer &operation, const QDBusObjectPath &collection,
                     const QMap<QString, QString> &attributes, std::function<void(const QList<QDBusObjectPath> &)> then);
    void findEntries(const OperationPointer &operation, const QString &service, EntriesHandler then);
    void deleteItems(const OperationPointer &operation, const QList<QDBusObjectPath> &items);
    void storeInCollection(const OperationPointer &operation, const QDBusObjectPath &collection, const QString &service,
                           const QString &key, const QByteArray &secret, bool isBinary);
    QString messageFor(SecretServiceResult result, const QString &detail) const;

    QDBusConnection m_connection;
    SecretServiceTimeouts m_timeouts;
    bool m_encrypted;
    bool m_serviceWasReached = false;
    std::unique_ptr<SessionCipher> m_cipher;
    QDBusObjectPath m_session;
    bool m_sessionOpening = false;
    QVector<std::pair<OperationPointer, std::function<void()>>> m_sessionWaiters;
};

} // namespace Pantrelle

#endif
