// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "benchmarks.h"
#include "comparison.h"
#include "instantjob.h"
#include "instructioncount.h"

#include <QtCore/QEventLoop>
#include <QtCore/QObject>

#include <chrono>

namespace {

constexpr int queuedCount = 10000;

using Clock = std::chrono::steady_clock;

// Quits the loop when the last of the objects it counts is destroyed.
class DestructionCounter
{
public:
    DestructionCounter(QEventLoop *loop, int expected) : loop(loop), remaining(expected) {}

    void watch(QObject *object)
    {
        QObject::connect(object, &QObject::destroyed, loop, [this] {
            if (--remaining > 0)
                return;
            lastDestroyed = Clock::now();
            loop->quit();
        });
    }

    bool allDestroyed() const { return remaining == 0; }
    Clock::time_point lastDestroyed;

private:
    QEventLoop *const loop;
    int remaining;
};

// What the queue of jobs cannot do without: one queued call by name that starts the object, as
// Job::start() invokes doStart(), and one deferred delete when it is over, as a job that deletes
// itself after finished().
class QueuedObject : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void start() { deleteLater(); }
};

// From the first start() to the last job's destruction, so that the deferred deletes count, as
// they do in the floor.
void runInstantJobs(benchmark::State &state)
{
    for (auto _ : state) {
        QEventLoop loop;
        DestructionCounter counter(&loop, queuedCount);
        QList<Pantrelle::Job *> jobs;
        jobs.reserve(queuedCount);
        {
            const UncountedPart preparation;
            for (int i = 0; i < queuedCount; ++i) {
                auto *job = new InstantJob;
                counter.watch(job);
                jobs.append(job);
            }
        }
        const Clock::time_point begin = Clock::now();
        for (Pantrelle::Job *job : jobs)
            job->start();
        loop.exec();
        if (!counter.allDestroyed()) {
            state.SkipWithError("an instant job was not deleted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(counter.lastDestroyed - begin).count());
    }
}

void runQueuedObjects(benchmark::State &state)
{
    for (auto _ : state) {
        QEventLoop loop;
        DestructionCounter counter(&loop, queuedCount);
        QList<QObject *> objects;
        objects.reserve(queuedCount);
        {
            const UncountedPart preparation;
            for (int i = 0; i < queuedCount; ++i) {
                auto *object = new QueuedObject;
                counter.watch(object);
                objects.append(object);
            }
        }
        const Clock::time_point begin = Clock::now();
        for (QObject *object : objects)
            QMetaObject::invokeMethod(object, "start", Qt::QueuedConnection);
        loop.exec();
        state.SetIterationTime(std::chrono::duration<double>(counter.lastDestroyed - begin).count());
    }
}

}

bool registerQueueBenchmarks()
{
    Comparison comparison{"queue, 10,000 jobs",
                          "10,000 objects, each started by a queued call by name and then deleted by deleteLater()", 1.5};
    // Each iteration runs 10,000 jobs.
    comparison.countIterations = 2;
    registerComparison(comparison, runInstantJobs, runQueuedObjects,
                       [](benchmark::internal::Benchmark *benchmark) {
                           manuallyTimed(benchmark);
                           benchmark->MinTime(0.2);
                       });
    return true;
}

#include "queuebenchmarks.moc"
