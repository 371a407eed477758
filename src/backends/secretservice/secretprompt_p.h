// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SECRETPROMPT_P_H
#define PANTRELLE_SECRETPROMPT_P_H

#include "secretserviceresult_p.h"

#include <QObject>
#include <QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVariant>

#include <functional>

class QDBusServiceWatcher;

namespace Pantrelle {

// Waits for one Secret Service prompt's Completed signal, for at most a given time. It
// subscribes when constructed, so that a prompt which completes at once (a service without a
// way to show it does) is not missed; the caller then calls the prompt's Prompt(). It ends
// exactly once: completed, dismissed, out of time, or with the service gone. Lives on, and reports on, the thread that made it.
class SecretPrompt : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(SecretServiceResult result, const QDBusVariant &promptResult)>;

    SecretPrompt(const QDBusConnection &connection, const QDBusObjectPath &prompt, int timeoutMs, Done done,
                 QObject *parent = nullptr);
    ~SecretPrompt() override;

private Q_SLOTS:
    void completed(bool dismissed, const QDBusVariant &promptResult);

private:
    void end(SecretServiceResult result, const QDBusVariant &promptResult = QDBusVariant());
    void disconnectFromPrompt();

    QDBusConnection m_connection;
    QDBusObjectPath m_prompt;
    Done m_done;
    QTimer m_timer;
    QDBusServiceWatcher *m_serviceWatcher;
    bool m_subscribed = false;
};

} // namespace Pantrelle

#endif
