// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_CLIENTRUNNER_H
#define PANTRELLE_TESTS_CLIENTRUNNER_H

#include "secretserviceclient_p.h"

#include <functional>

// What one operation of a client ended with, how often its callback ran, and how long it took.
struct ClientOutcome
{
    Pantrelle::SecretServiceReply reply;
    int callbacks = 0;
    qint64 elapsedMs = 0;
};

// Starts an operation and runs the event loop until its callback, for at most waitMs; then one
// more turn, so that a second callback would be counted too.
ClientOutcome runToEnd(const std::function<void(Pantrelle::SecretServiceClient::Callback)> &start,
                       int waitMs = 30000);

#endif
