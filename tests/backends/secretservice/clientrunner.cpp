// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "clientrunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>

ClientOutcome runToEnd(const std::function<void(Pantrelle::SecretServiceClient::Callback)> &start, int waitMs)
{
    ClientOutcome outcome;
    QElapsedTimer elapsed;
    elapsed.start();
    start([&outcome, &elapsed](const Pantrelle::SecretServiceReply &reply) {
        outcome.reply = reply;
        outcome.elapsedMs = elapsed.elapsed();
        ++outcome.callbacks;
    });
    QDeadlineTimer deadline(waitMs);
    while (outcome.callbacks == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    return outcome;
}
