// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "secretserviceclient_p.h"

#include "secretprompt_p.h"
#include "secretserviceschema_p.h"
#include "secretservicetypes_p.h"
#include "sessioncipher_p.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusVariant>

namespace Pantrelle {

namespace Names = SecretServiceNames;
namespace Schema = SecretServiceSchema;

struct SecretServiceClient::Operation
{
    Callback done;
    bool finished = false;
};

namespace {

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(Names::service(), Names::servicePath(), Names::serviceInterface(), method);
}

QDBusMessage objectCall(const QDBusObjectPath &object, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(Names::service(), object.path(), interface, method);
}

QDBusMessage propertyCall(const QDBusObjectPath &object, const QString &interface, const QString &property)
{
    QDBusMessage message = objectCall(object, Names::propertiesInterface(), QStringLiteral("Get"));
    message << interface << property;
    return message;
}

template<typename T>
T argumentAt(const QDBusMessage &reply, int index)
{
    const QList<QVariant> arguments = reply.arguments();
    if (index >= arguments.size())
        return T();
    return qdbus_cast<T>(arguments.at(index));
}

QVariant propertyValue(const QDBusMessage &reply)
{
    return argumentAt<QDBusVariant>(reply, 0).variant();
}

bool isNone(const QDBusObjectPath &path)
{
    return path.path().isEmpty() || path == Names::none();
}

QDBusMessage searchCall(const QDBusObjectPath &collection, const QMap<QString, QString> &attributes)
{
    QDBusMessage message = objectCall(collection, Names::collectionInterface(), QStringLiteral("SearchItems"));
    message << QVariant::fromValue(attributes);
    return message;
}

} // namespace

SecretServiceClient::SecretServiceClient(QObject *parent)
    : SecretServiceClient(QDBusConnection::sessionBus(), SecretServiceTimeouts(), true, parent)
{
}

SecretServiceClient::SecretServiceClient(const QDBusConnection &connection, const SecretServiceTimeouts &timeouts,
                                         bool encrypted, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_timeouts(timeouts)
    , m_encrypted(encrypted)
{
    registerSecretServiceTypes();
}

SecretServiceClient::~SecretServiceClient()
{
    // The service also closes the session when this connection goes; saying so early frees it.
    if (!isNone(m_session) && m_connection.isConnected())
        m_connection.send(objectCall(m_session, Names::sessionInterface(), QStringLiteral("Close")));
}

QString SecretServiceClient::sessionAlgorithm() const
{
    return m_cipher && !isNone(m_session) ? m_cipher->algorithm() : QString();
}

void SecretServiceClient::store(const QString &service, const QString &key, const QByteArray &secret, bool isBinary,
                                Callback done)
{
    const OperationPointer operation = begin(std::move(done));
    if (!namesAreRepresentable(operation, {service, key}))
        return;
    withCollection(operation, true, [=](const QDBusObjectPath &collection) {
        storeInCollection(operation, collection, service, key, secret, isBinary);
    });
}

void SecretServiceClient::lookup(const QString &service, const QString &key, Callback done)
{
    const OperationPointer operation = begin(std::move(done));
    if (!namesAreRepresentable(operation, {service, key}))
        return;
    findInDefaultCollection(operation, Schema::entryAttributes(service, key), [=](const QList<QDBusObjectPath> &items) {
            if (items.isEmpty())
                return fail(operation, SecretServiceResult::NotFound);
            QDBusMessage getSecret = objectCall(items.first(), Names::itemInterface(), QStringLiteral("GetSecret"));
            getSecret << QVariant::fromValue(m_session);
            const QDBusMessage getAttributes
                = propertyCall(items.first(), Names::itemInterface(), QStringLiteral("Attributes"));
            callAll(operation, {getSecret, getAttributes}, [=](const QVector<QDBusMessage> &replies) {
                SecretServiceSecret secret = argumentAt<SecretServiceSecret>(replies.at(0), 0);
                SecretServiceReply result;
                if (!m_cipher->decrypt(secret.parameters, secret.value, &result.secret))
                    return fail(operation, SecretServiceResult::Failed, tr("The secret could not be decrypted"));
                wipe(secret.value);
                const auto attributes = qdbus_cast<SecretServiceAttributes>(propertyValue(replies.at(1)));
                result.isBinary = Schema::isBinary(attributes, secret.contentType);
                finish(operation, std::move(result));
            });
    });
}

void SecretServiceClient::remove(const QString &service, const QString &key, Callback done)
{
    const OperationPointer operation = begin(std::move(done));
    if (!namesAreRepresentable(operation, {service, key}))
        return;
    findInDefaultCollection(operation, Schema::entryAttributes(service, key), [=](const QList<QDBusObjectPath> &items) {
        if (items.isEmpty())
            return fail(operation, SecretServiceResult::NotFound);
        deleteItems(operation, items);
    });
}

void SecretServiceClient::list(const QString &service, Callback done)
{
    const OperationPointer operation = begin(std::move(done));
    if (!namesAreRepresentable(operation, {service}))
        return;
    findEntries(operation, service, [=](const QVector<Entry> &entries) {
        SecretServiceReply reply;
        for (const Entry &entry : entries)
            reply.keys.append(entry.key);
        reply.keys.removeDuplicates();
        finish(operation, std::move(reply));
    });
}

void SecretServiceClient::clear(const QString &service, Callback done)
{
    const OperationPointer operation = begin(std::move(done));
    if (!namesAreRepresentable(operation, {service}))
        return;
    findEntries(operation, service, [=](const QVector<Entry> &entries) {
        QList<QDBusObjectPath> items;
        for (const Entry &entry : entries)
            items.append(entry.item);
        deleteItems(operation, items);
    });
}

SecretServiceClient::OperationPointer SecretServiceClient::begin(Callback done)
{
    auto operation = std::make_shared<Operation>();
    operation->done = std::move(done);
    if (!m_connection.isConnected())
        failLater(operation, SecretServiceResult::NoSessionBus);
    return operation;
}

void SecretServiceClient::finish(const OperationPointer &operation, SecretServiceReply reply)
{
    if (operation->finished)
        return;
    operation->finished = true;
    Callback done = std::move(operation->done);
    operation->done = nullptr;
    done(reply);
    wipe(reply.secret);
}

void SecretServiceClient::fail(const OperationPointer &operation, SecretServiceResult result, const QString &detail)
{
    SecretServiceReply reply;
    reply.result = result;
    reply.errorString = messageFor(result, detail);
    finish(operation, std::move(reply));
}

void SecretServiceClient::failLater(const OperationPointer &operation, SecretServiceResult result)
{
    // Marked now, so that the steps the caller still takes send nothing.
    operation->finished = true;
    QTimer::singleShot(0, this, [=] {
        operation->finished = false;
        fail(operation, result);
    });
}

bool SecretServiceClient::namesAreRepresentable(const OperationPointer &operation, const QStringList &names)
{
    if (operation->finished)
        return false;
    for (const QString &name : names) {
        if (!Schema::isRepresentable(name)) {
            failLater(operation, SecretServiceResult::UnsupportedName);
            return false;
        }
    }
    return true;
}

void SecretServiceClient::call(const OperationPointer &operation, const QDBusMessage &message, ReplyHandler onReply,
                               ErrorHandler onError)
{
    if (operation->finished)
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message, m_timeouts.callMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [=, onReply = std::move(onReply), onError = std::move(onError)](QDBusPendingCallWatcher *) {
                watcher->deleteLater();
                if (operation->finished)
                    return;
                const QDBusMessage reply = watcher->reply();
                if (reply.type() != QDBusMessage::ErrorMessage) {
                    m_serviceWasReached = true;
                    return onReply(reply);
                }
                if (onError && onError(reply))
                    return;
                const QDBusError error(reply);
                // Qt D-Bus's timer may fire a little early.
                const bool timeLimitReached = elapsed.elapsed() >= m_timeouts.callMs * 9 / 10;
                const SecretServiceResult result = resultOfDBusError(error, m_serviceWasReached, timeLimitReached);
                // A session dies with its service: a service started anew gets a new one.
                if (result == SecretServiceResult::ServiceGone)
                    m_session = QDBusObjectPath();
                fail(operation, result, error.message());
            });
}

void SecretServiceClient::callAll(const OperationPointer &operation, const QVector<QDBusMessage> &messages,
                                  RepliesHandler onReplies)
{
    struct Gathered
    {
        QVector<QDBusMessage> replies;
        int remaining;
    };
    auto gathered = std::make_shared<Gathered>(Gathered{QVector<QDBusMessage>(messages.size()), int(messages.size())});
    if (messages.isEmpty())
        return onReplies(gathered->replies);
    for (int i = 0; i < messages.size(); ++i) {
        call(operation, messages.at(i), [=](const QDBusMessage &reply) {
            gathered->replies[i] = reply;
            if (--gathered->remaining == 0)
                onReplies(gathered->replies);
        });
    }
}

void SecretServiceClient::runPrompt(const OperationPointer &operation, const QDBusObjectPath &prompt,
                                    std::function<void(const QDBusVariant &promptResult)> onCompleted)
{
    auto waiterOfThisPrompt = std::make_shared<QPointer<SecretPrompt>>();
    auto *waiter = new SecretPrompt(
        m_connection, prompt, m_timeouts.promptMs,
        [=](SecretServiceResult result, const QDBusVariant &promptResult) {
            if (*waiterOfThisPrompt)
                (*waiterOfThisPrompt)->deleteLater();
            if (result != SecretServiceResult::Success)
                return fail(operation, result);
            if (!operation->finished)
                onCompleted(promptResult);
        },
        this);
    *waiterOfThisPrompt = waiter;
    QDBusMessage message = objectCall(prompt, Names::promptInterface(), QStringLiteral("Prompt"));
    // No window to attach the prompt to: the library has no user interface of its own.
    message << QString();
    call(
        operation, message, [](const QDBusMessage &) {},
        [=](const QDBusMessage &) {
            if (*waiterOfThisPrompt)
                (*waiterOfThisPrompt)->deleteLater();
            return false;
        });
}

void SecretServiceClient::runPrompts(const OperationPointer &operation, QVector<QDBusObjectPath> prompts,
                                     std::function<void()> onDone)
{
    if (prompts.isEmpty())
        return onDone();
    const QDBusObjectPath prompt = prompts.takeFirst();
    runPrompt(operation, prompt, [=](const QDBusVariant &) { runPrompts(operation, prompts, onDone); });
}

void SecretServiceClient::withSession(const OperationPointer &operation, std::function<void()> then)
{
    if (operation->finished)
        return;
    if (!isNone(m_session))
        return then();
    m_sessionWaiters.append({operation, std::move(then)});
    if (m_sessionOpening)
        return;
    m_sessionOpening = true;
    openSession(m_encrypted ? SessionCipher::dhAesAlgorithm() : SessionCipher::plainAlgorithm());
}

void SecretServiceClient::openSession(const QString &algorithm)
{
    m_cipher = std::make_unique<SessionCipher>(algorithm);
    if (!m_cipher->isUsable())
        return sessionOpened(tr("The session's keys could not be made"), SecretServiceResult::Failed);
    QDBusMessage message = serviceCall(QStringLiteral("OpenSession"));
    const bool plain = algorithm == SessionCipher::plainAlgorithm();
    message << algorithm
            << QVariant::fromValue(QDBusVariant(plain ? QVariant(QString()) : QVariant(m_cipher->publicKey())));
    // The session belongs to the client, not to the operation that happens to open it: a
    // private operation carries its failure to every operation that waits for it.
    auto opening = std::make_shared<Operation>();
    opening->done = [this](const SecretServiceReply &reply) { sessionOpened(reply.errorString, reply.result); };
    call(
        opening, message,
        [=](const QDBusMessage &reply) {
            const QByteArray servicePublicKey = argumentAt<QDBusVariant>(reply, 0).variant().toByteArray();
            const QDBusObjectPath session = argumentAt<QDBusObjectPath>(reply, 1);
            if (isNone(session) || !m_cipher->agree(servicePublicKey))
                return fail(opening, SecretServiceResult::Failed, tr("The service's session could not be agreed on"));
            m_session = session;
            finish(opening, SecretServiceReply());
        },
        [=](const QDBusMessage &error) {
            // Only a service that offers no encryption at all gets the secrets in the clear.
            if (plain || error.errorName() != QLatin1String("org.freedesktop.DBus.Error.NotSupported"))
                return false;
            openSession(SessionCipher::plainAlgorithm());
            return true;
        });
}

void SecretServiceClient::sessionOpened(const QString &error, SecretServiceResult result)
{
    m_sessionOpening = false;
    const auto waiters = std::move(m_sessionWaiters);
    m_sessionWaiters.clear();
    for (const auto &waiter : waiters) {
        if (result != SecretServiceResult::Success) {
            SecretServiceReply reply;
            reply.result = result;
            reply.errorString = error;
            finish(waiter.first, std::move(reply));
        } else if (!waiter.first->finished) {
            waiter.second();
        }
    }
}

void SecretServiceClient::withCollection(const OperationPointer &operation, bool createIfMissing, CollectionHandler then)
{
    withSession(operation, [=] {
        QDBusMessage message = serviceCall(QStringLiteral("ReadAlias"));
        message << QStringLiteral("default");
        call(operation, message, [=](const QDBusMessage &reply) {
            const QDBusObjectPath collection = argumentAt<QDBusObjectPath>(reply, 0);
            if (!isNone(collection))
                return then(collection);
            if (createIfMissing)
                return createDefaultCollection(operation, then);
            then(Names::none());
        });
    });
}

void SecretServiceClient::createDefaultCollection(const OperationPointer &operation, CollectionHandler then)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("org.freedesktop.Secret.Collection.Label"), tr("Default keyring"));
    QDBusMessage message = serviceCall(QStringLiteral("CreateCollection"));
    message << properties << QStringLiteral("default");
    call(operation, message, [=](const QDBusMessage &reply) {
        const QDBusObjectPath collection = argumentAt<QDBusObjectPath>(reply, 0);
        if (!isNone(collection))
            return then(collection);
        // The service asks the user for the new keyring's password first.
        runPrompt(operation, argumentAt<QDBusObjectPath>(reply, 1), [=](const QDBusVariant &promptResult) {
            const QDBusObjectPath created = qdbus_cast<QDBusObjectPath>(promptResult.variant());
            if (isNone(created))
                return fail(operation, SecretServiceResult::Failed, tr("The service created no keyring"));
            then(created);
        });
    });
}

void SecretServiceClient::unlock(const OperationPointer &operation, const QDBusObjectPath &collection,
                                 CollectionHandler then)
{
    QDBusMessage message = serviceCall(QStringLiteral("Unlock"));
    message << QVariant::fromValue(QList<QDBusObjectPath>{collection});
    call(operation, message, [=](const QDBusMessage &reply) {
        const QDBusObjectPath prompt = argumentAt<QDBusObjectPath>(reply, 1);
        if (!isNone(prompt))
            return runPrompt(operation, prompt, [=](const QDBusVariant &) { then(collection); });
        if (!argumentAt<QList<QDBusObjectPath>>(reply, 0).contains(collection))
            return fail(operation, SecretServiceResult::Locked);
        then(collection);
    });
}

void SecretServiceClient::findItems(const OperationPointer &operation, const QDBusObjectPath &collection,
                                    const QMap<QString, QString> &attributes,
                                    std::function<void(const QList<QDBusObjectPath> &)> then)
{
    if (isNone(collection))
        return then({});
    // The lock is asked beside the search, a round trip less for every operation. Only the
    // search of an unlocked collection counts: a locked one is unlocked and searched anew, and
    // a search that failed is made again alone, to report its failure as any call does.
    struct Answers
    {
        int remaining = 2;
        bool locked = false;
        bool searched = false;
        QList<QDBusObjectPath> items;
    };
    auto answers = std::make_shared<Answers>();
    const auto proceed = [=] {
        if (--answers->remaining > 0)
            return;
        if (!answers->locked && answers->searched)
            return then(answers->items);
        if (!answers->locked)
            return searchItems(operation, collection, attributes, then);
        unlock(operation, collection, [=](const QDBusObjectPath &) { searchItems(operation, collection, attributes, then); });
    };
    call(operation, propertyCall(collection, Names::collectionInterface(), QStringLiteral("Locked")),
         [=](const QDBusMessage &reply) {
             answers->locked = propertyValue(reply).toBool();
             proceed();
         });
    call(
        operation, searchCall(collection, attributes),
        [=](const QDBusMessage &reply) {
            answers->searched = true;
            answers->items = argumentAt<QList<QDBusObjectPath>>(reply, 0);
            proceed();
        },
        [=](const QDBusMessage &) {
            proceed();
            return true;
        });
}

void SecretServiceClient::findInDefaultCollection(const OperationPointer &operation, const QMap<QString, QString> &attributes,
                                                  std::function<void(const QList<QDBusObjectPath> &)> then)
{
    // The service's own search goes out beside the question for the default collection: it
    // answers for every collection and tells the locked items apart, so that one round trip
    // does the work of the alias, the lock and the collection's search. An item's path lies
    // below its collection's.
    struct Answers
    {
        int remaining = 2;
        QDBusObjectPath collection;
        bool searched = false;
        QList<QDBusObjectPath> unlocked;
        QList<QDBusObjectPath> locked;
    };
    withSession(operation, [=] {
        auto answers = std::make_shared<Answers>();
        const auto proceed = [=] {
            if (--answers->remaining > 0)
                return;
            if (isNone(answers->collection))
                return then({});
            const QString prefix = answers->collection.path() + QLatin1Char('/');
            const auto inCollection = [&prefix](const QList<QDBusObjectPath> &items) {
                QList<QDBusObjectPath> found;
                for (const QDBusObjectPath &item : items) {
                    if (item.path().startsWith(prefix))
                        found.append(item);
                }
                return found;
            };
            const QList<QDBusObjectPath> unlocked = inCollection(answers->unlocked);
            const QList<QDBusObjectPath> locked = inCollection(answers->locked);
            // A failed search, or items under paths that do not show their collection, take the
            // collection's own search.
            const bool foundElsewhere = !answers->unlocked.isEmpty() || !answers->locked.isEmpty();
            if (!answers->searched || (unlocked.isEmpty() && locked.isEmpty() && foundElsewhere))
                return findItems(operation, answers->collection, attributes, then);
            if (locked.isEmpty())
                return then(unlocked);
            unlock(operation, answers->collection, [=](const QDBusObjectPath &) { then(unlocked + locked); });
        };
        QDBusMessage alias = serviceCall(QStringLiteral("ReadAlias"));
        alias << QStringLiteral("default");
        call(operation, alias, [=](const QDBusMessage &reply) {
            answers->collection = argumentAt<QDBusObjectPath>(reply, 0);
            proceed();
        });
        QDBusMessage search = serviceCall(QStringLiteral("SearchItems"));
        search << QVariant::fromValue(attributes);
        call(
            operation, search,
            [=](const QDBusMessage &reply) {
                answers->searched = true;
                answers->unlocked = argumentAt<QList<QDBusObjectPath>>(reply, 0);
                answers->locked = argumentAt<QList<QDBusObjectPath>>(reply, 1);
                proceed();
            },
            [=](const QDBusMessage &) {
                proceed();
                return true;
            });
    });
}

void SecretServiceClient::searchItems(const OperationPointer &operation, const QDBusObjectPath &collection,
                                      const QMap<QString, QString> &attributes,
                                      std::function<void(const QList<QDBusObjectPath> &)> then)
{
    call(operation, searchCall(collection, attributes),
         [=](const QDBusMessage &reply) { then(argumentAt<QList<QDBusObjectPath>>(reply, 0)); });
}

void SecretServiceClient::findEntries(const OperationPointer &operation, const QString &service, EntriesHandler then)
{
    withCollection(operation, false, [=](const QDBusObjectPath &collection) {
        findItems(operation, collection, Schema::serviceAttributes(service), [=](const QList<QDBusObjectPath> &items) {
            QVector<QDBusMessage> messages;
            for (const QDBusObjectPath &item : items)
                messages.append(propertyCall(item, Names::itemInterface(), QStringLiteral("Attributes")));
            callAll(operation, messages, [=](const QVector<QDBusMessage> &replies) {
                // An item of the service without a key is no entry: lookup() could never reach it.
                QVector<Entry> entries;
                for (int i = 0; i < replies.size(); ++i) {
                    const auto attributes = qdbus_cast<SecretServiceAttributes>(propertyValue(replies.at(i)));
                    const auto key = attributes.constFind(Schema::keyAttribute());
                    if (key != attributes.constEnd())
                        entries.append(Entry{items.at(i), key.value()});
                }
                then(entries);
            });
        });
    });
}

void SecretServiceClient::deleteItems(const OperationPointer &operation, const QList<QDBusObjectPath> &items)
{
    QVector<QDBusMessage> messages;
    for (const QDBusObjectPath &item : items)
        messages.append(objectCall(item, Names::itemInterface(), QStringLiteral("Delete")));
    callAll(operation, messages, [=](const QVector<QDBusMessage> &replies) {
        QVector<QDBusObjectPath> prompts;
        for (const QDBusMessage &reply : replies) {
            const QDBusObjectPath prompt = argumentAt<QDBusObjectPath>(reply, 0);
            if (!isNone(prompt))
                prompts.append(prompt);
        }
        runPrompts(operation, prompts, [=] { finish(operation, SecretServiceReply()); });
    });
}

void SecretServiceClient::storeInCollection(const OperationPointer &operation, const QDBusObjectPath &collection,
                                            const QString &service, const QString &key, const QByteArray &secret,
                                            bool isBinary)
{
    SecretServiceSecret transported{m_session, QByteArray(), QByteArray(), Schema::contentType(isBinary)};
    if (!m_cipher->encrypt(secret, &transported.parameters, &transported.value))
        return fail(operation, SecretServiceResult::Failed, tr("The secret could not be encrypted"));
    const QVariant transportedSecret = QVariant::fromValue(transported);
    findItems(operation, collection, Schema::entryAttributes(service, key), [=](const QList<QDBusObjectPath> &items) {
        // An entry that exists, ours or another client's, keeps its item and its attributes and
        // gets the new secret and mode; a new item would leave two answers to one lookup.
        // The secret goes with the look at the attributes; only a mode that changes costs a
        // second round trip.
        if (!items.isEmpty()) {
            QVector<QDBusMessage> firstCalls;
            for (const QDBusObjectPath &item : items) {
                QDBusMessage setSecret = objectCall(item, Names::itemInterface(), QStringLiteral("SetSecret"));
                setSecret << transportedSecret;
                firstCalls << propertyCall(item, Names::itemInterface(), QStringLiteral("Attributes")) << setSecret;
            }
            return callAll(operation, firstCalls, [=](const QVector<QDBusMessage> &replies) {
                QVector<QDBusMessage> updates;
                for (int i = 0; i < items.size(); ++i) {
                    auto attributes = qdbus_cast<SecretServiceAttributes>(propertyValue(replies.at(2 * i)));
                    if (attributes.value(Schema::modeAttribute()) == Schema::modeValue(isBinary))
                        continue;
                    attributes.insert(Schema::modeAttribute(), Schema::modeValue(isBinary));
                    QDBusMessage setAttributes = objectCall(items.at(i), Names::propertiesInterface(), QStringLiteral("Set"));
                    setAttributes << Names::itemInterface() << QStringLiteral("Attributes")
                                  << QVariant::fromValue(QDBusVariant(QVariant::fromValue(attributes)));
                    updates << setAttributes;
                }
                callAll(operation, updates, [=](const QVector<QDBusMessage> &) { finish(operation, SecretServiceReply()); });
            });
        }
        QVariantMap properties;
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), Schema::label(service, key));
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                          QVariant::fromValue(Schema::itemAttributes(service, key, isBinary)));
        QDBusMessage message = objectCall(collection, Names::collectionInterface(), QStringLiteral("CreateItem"));
        message << properties << transportedSecret << true;
        call(operation, message, [=](const QDBusMessage &reply) {
            const QDBusObjectPath prompt = argumentAt<QDBusObjectPath>(reply, 1);
            if (isNone(prompt))
                return finish(operation, SecretServiceReply());
            runPrompt(operation, prompt, [=](const QDBusVariant &) { finish(operation, SecretServiceReply()); });
        });
    });
}

QString SecretServiceClient::messageFor(SecretServiceResult result, const QString &detail) const
{
    QString message;
    switch (result) {
    case SecretServiceResult::Success:
        return QString();
    case SecretServiceResult::NotFound:
        return tr("Entry not found");
    case SecretServiceResult::NoSessionBus:
        message = tr("There is no D-Bus session bus");
        break;
    case SecretServiceResult::NoService:
        message = tr("No Secret Service is running on the session bus");
        break;
    case SecretServiceResult::ServiceGone:
        message = tr("The Secret Service went away during the operation");
        break;
    case SecretServiceResult::TimedOut:
        message = tr("The Secret Service did not answer in time");
        break;
    case SecretServiceResult::NoSuchObject:
        message = tr("The keyring or its entry is gone");
        break;
    case SecretServiceResult::Locked:
        message = tr("The keyring is locked");
        break;
    case SecretServiceResult::DismissedByUser:
        return tr("Access to the keyring was denied by the user");
    case SecretServiceResult::PromptTimedOut:
        return tr("Nobody answered the keyring's prompt in time");
    case SecretServiceResult::UnsupportedName:
        return tr("The service or key cannot be stored in the keyring");
    case SecretServiceResult::Failed:
        message = tr("The Secret Service failed");
        break;
    }
    // The service's own words, which name what it refused; they never hold a secret.
    return detail.isEmpty() ? message : tr("%1: %2").arg(message, detail);
}

} // namespace Pantrelle
