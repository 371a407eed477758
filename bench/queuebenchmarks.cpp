// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "benchmarks.h"
#include "comparison.h"
#include "instantjob.h"
#include "jobrunner.h"

#include <QtCore/QEventLoop>
#include <QtCore/QObject>

#include <chrono>

namespace {

constexpr int queuedCount = 10000;

// The receiver of the bare queued calls; its slot only counts, to tell when the last arrived.
class QueuedCallReceiver : public QObject
{
    Q_OBJECT
public:
    explicit QueuedCallReceiver(QEventLoop *loop, int expected)
        : loop(loop), remaining(expected)
    {
    }

public Q_SLOTS:
    void call()
    {
        if (--remaining == 0)
            loop->quit();
    }

private:
    QEventLoop *const loop;
    int remaining;
};

void runInstantJobs(benchmark::State &state)
{
    for (auto _ : state) {
        QList<Pantrelle::Job *> jobs;
        jobs.reserve(queuedCount);
        for (int i = 0; i < queuedCount; ++i)
            jobs.append(new InstantJob);
        const std::optional<double> seconds = runToCompletion(jobs);
        if (!seconds) {
            state.SkipWithError("an instant job failed");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}

// Invoked by name, as Job::start() invokes doStart().
void runQueuedCalls(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        QEventLoop loop;
        QueuedCallReceiver receiver(&loop, queuedCount);
        const Clock::time_point begin = Clock::now();
        for (int i = 0; i < queuedCount; ++i)
            QMetaObject::invokeMethod(&receiver, "call", Qt::QueuedConnection);
        loop.exec();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
}

}

bool registerQueueBenchmarks()
{
    registerComparison({"queue, 10,000 jobs", "10,000 queued QMetaObject::invokeMethod calls of an empty slot", 3.0},
                       runInstantJobs, runQueuedCalls,
                       [](benchmark::internal::Benchmark *benchmark) {
                           manuallyTimed(benchmark);
                           benchmark->MinTime(0.2);
                       });
    return true;
}

#include "queuebenchmarks.moc"
