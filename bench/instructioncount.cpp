// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "instructioncount.h"

#include "timedjobs.h"

#include "job_p.h"

#include <QtCore/QFile>

#ifdef PANTRELLE_BENCH_CALLGRIND
#include <valgrind/callgrind.h>
constexpr bool canCount = true;
#else
// countInstructions() refuses, so none of these is reached.
#define CALLGRIND_START_INSTRUMENTATION static_cast<void>(0)
#define CALLGRIND_STOP_INSTRUMENTATION static_cast<void>(0)
#define CALLGRIND_ZERO_STATS static_cast<void>(0)
#define CALLGRIND_TOGGLE_COLLECT static_cast<void>(0)
#define CALLGRIND_DUMP_STATS_AT(label) static_cast<void>(label)
constexpr bool canCount = false;
#endif

#include <atomic>
#include <iostream>
#include <map>
#include <utility>

namespace {

// A job whose only key store work, run in the background, makes the key store thread count.
class KeyStoreThreadCounter : public Pantrelle::Job
{
public:
    KeyStoreThreadCounter();
};

class KeyStoreThreadCounterPrivate : public Pantrelle::JobPrivate
{
public:
    explicit KeyStoreThreadCounterPrivate(KeyStoreThreadCounter *q)
        : JobPrivate(QStringLiteral("count"), q)
    {
    }

    void scheduledStart() override
    {
        runKeyStoreWork<bool>(
            [] {
                countThisThread();
                return true;
            },
            [this](const bool &) { emitFinished(); });
    }
};

KeyStoreThreadCounter::KeyStoreThreadCounter()
    : Job(new KeyStoreThreadCounterPrivate(this))
{
    setKeyStoreInBackground(true);
}

QString countDumpFile;
// Only while a counted run is instrumented: callgrind resets every thread's collection when the
// instrumentation is switched, and a second toggle would turn a thread's off again.
std::atomic<bool> runCounted{false};
int dumpCount = 0;
// The VM compiles a method only after thousands of calls; the warm-up runs each side long enough
// that the counted runs find the code that a timed run's repetitions find.
constexpr int warmUpFactor = 50;
// By benchmark name: the iterations of each counted run and its instructions, negative when it
// failed.
std::map<std::string, std::map<int, double>> countedRuns;

void countKeyStoreThread()
{
    runToCompletion(new KeyStoreThreadCounter);
}

// The instructions of callgrind's last dump, the total over the threads that counted; negative
// when the dump cannot be read.
double lastDumpInstructions()
{
    QFile dump(countDumpFile + QLatin1Char('.') + QString::number(dumpCount));
    if (!dump.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    while (!dump.atEnd()) {
        const QByteArray line = dump.readLine().trimmed();
        if (line.startsWith("totals:"))
            return line.mid(7).trimmed().toDouble();
    }
    return -1;
}

double countedRun(benchmark::State &state, const std::string &name, const BenchmarkFunction &function)
{
    CALLGRIND_START_INSTRUMENTATION;
    runCounted = true;
    countThisThread();
    countKeyStoreThread();
    CALLGRIND_ZERO_STATS;
    function(state);
    CALLGRIND_DUMP_STATS_AT(name.c_str());
    ++dumpCount;
    runCounted = false;
    CALLGRIND_STOP_INSTRUMENTATION;
    const double instructions = state.error_occurred() ? -1 : lastDumpInstructions();
    std::cerr << name << ": " << instructions << " instructions in " << state.iterations() << " iterations"
              << std::endl;
    return instructions;
}

void registerCountedComparison(const Comparison &comparison, const BenchmarkFunction &row,
                               const BenchmarkFunction &floor)
{
    const std::pair<std::string, BenchmarkFunction> sides[] = {{comparison.row, row},
                                                               {floorBenchmarkName(comparison.row), floor}};
    const int iterations = comparison.countIterations;
    for (const auto &side : sides)
        benchmark::RegisterBenchmark((side.first + " [warm-up]").c_str(), side.second)
            ->Iterations(warmUpFactor * iterations);
    for (const int counted : {iterations, 2 * iterations}) {
        for (const auto &side : sides) {
            const std::string name = side.first;
            const BenchmarkFunction function = side.second;
            benchmark::RegisterBenchmark((name + " [counted, " + std::to_string(counted) + "]").c_str(),
                                         [name, counted, function](benchmark::State &state) {
                                             countedRuns[name][counted] = countedRun(state, name, function);
                                         })
                ->Iterations(counted);
        }
    }
}

} // namespace

bool countInstructions(const QString &dumpFile)
{
    if (!canCount)
        return false;
    countDumpFile = dumpFile;
    registerComparisonsAs(registerCountedComparison);
    return true;
}

bool isCountingInstructions()
{
    return !countDumpFile.isEmpty();
}

void countThisThread()
{
    if (runCounted)
        CALLGRIND_TOGGLE_COLLECT;
}

UncountedPart::UncountedPart()
    : paused(runCounted)
{
    if (paused)
        CALLGRIND_TOGGLE_COLLECT;
}

UncountedPart::~UncountedPart()
{
    if (paused)
        CALLGRIND_TOGGLE_COLLECT;
}

double instructionsPerIteration(const std::string &name)
{
    const auto found = countedRuns.find(name);
    if (found == countedRuns.end() || found->second.size() != 2)
        return -1;
    const auto [iterations, once] = *found->second.cbegin();
    const double twice = found->second.crbegin()->second;
    if (once < 0 || twice < 0)
        return -1;
    return (twice - once) / iterations;
}
