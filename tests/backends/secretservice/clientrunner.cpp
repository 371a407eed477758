// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "clientrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

ClientOutcome runToEnd(const std::function<void(Pantrelle::SecretServiceClient::Callback)> &start, int waitMs)
{
    ClientOutcome outcome;
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    start([&outcome, &elapsed, &loop](const Pantrelle::SecretServiceReply &reply) {
        outcome.reply = reply;
        outcome.elapsedMs = elapsed.elapsed();
        ++outcome.callbacks;
        loop.quit();
    });
    if (outcome.callbacks == 0) {
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QCoreApplication::processEvents();
    return outcome;
}
