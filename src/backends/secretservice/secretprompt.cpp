// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "secretprompt_p.h"

#include "secretservicetypes_p.h"

#include <QtDBus/QDBusServiceWatcher>

namespace Pantrelle {

namespace {

QString completedSignal()
{
    return QStringLiteral("Completed");
}

} // namespace

SecretPrompt::SecretPrompt(const QDBusConnection &connection, const QDBusObjectPath &prompt, int timeoutMs, Done done,
                           QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_prompt(prompt)
    , m_done(std::move(done))
    , m_serviceWatcher(new QDBusServiceWatcher(SecretServiceNames::service(), connection,
                                               QDBusServiceWatcher::WatchForUnregistration, this))
{
    // No sender name: matching on the well-known name would make Qt D-Bus look up its owner
    // with a blocking call. Prompt paths are the service's own, so the path is match enough.
    m_subscribed = m_connection.connect(QString(), m_prompt.path(), SecretServiceNames::promptInterface(),
                                        completedSignal(), this, SLOT(completed(bool, QDBusVariant)));
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { end(SecretServiceResult::ServiceGone); });
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // The prompt is left to its user, not dismissed: gnome-keyring 42 aborts on Dismiss() of
    // an unlock prompt whose prompter has not answered, which would end every client's session.
    // An answer given later only unlocks the keyring or does nothing.
    connect(&m_timer, &QTimer::timeout, this, [this] { end(SecretServiceResult::PromptTimedOut); });
    if (!m_subscribed) {
        QTimer::singleShot(0, this, [this] { end(SecretServiceResult::Failed); });
        return;
    }
    m_timer.start(timeoutMs);
}

SecretPrompt::~SecretPrompt()
{
    disconnectFromPrompt();
}

void SecretPrompt::completed(bool dismissed, const QDBusVariant &promptResult)
{
    end(dismissed ? SecretServiceResult::DismissedByUser : SecretServiceResult::Success, promptResult);
}

void SecretPrompt::end(SecretServiceResult result, const QDBusVariant &promptResult)
{
    if (!m_done)
        return;
    m_timer.stop();
    disconnectFromPrompt();
    Done done = std::move(m_done);
    m_done = nullptr;
    done(result, promptResult);
}

void SecretPrompt::disconnectFromPrompt()
{
    if (!m_subscribed)
        return;
    m_subscribed = false;
    m_connection.disconnect(QString(), m_prompt.path(), SecretServiceNames::promptInterface(), completedSignal(), this,
                            SLOT(completed(bool, QDBusVariant)));
}

} // namespace Pantrelle
