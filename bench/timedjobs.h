// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_TIMEDJOBS_H
#define PANTRELLE_BENCH_TIMEDJOBS_H

#include <pantrelle/keychain.h>

#include <QtCore/QList>

#include <optional>

// Starts the jobs and processes events until the last of them has finished. Gives the seconds
// from the first start() to the last finished(), or nothing when a job finished with an error.
// Jobs that delete themselves are gone afterwards.
std::optional<double> runToCompletion(const QList<Pantrelle::Job *> &jobs);
std::optional<double> runToCompletion(Pantrelle::Job *job);

// Deletes the jobs that deleted themselves later, so that their destruction falls outside the
// next measurement.
void disposeFinishedJobs();

#endif
