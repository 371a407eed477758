// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_INSTANTJOB_H
#define PANTRELLE_BENCH_INSTANTJOB_H

#include <pantrelle/keychain.h>

// A job whose backend finishes inside scheduledStart(), so that running it costs only the job
// framework: the queued start, the executor and the finished signal.
class InstantJob : public Pantrelle::Job
{
public:
    explicit InstantJob(QObject *parent = nullptr);

private:
    friend class InstantJobPrivate;
};

#endif
