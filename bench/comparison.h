// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_COMPARISON_H
#define PANTRELLE_BENCH_COMPARISON_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// One row of the table: an operation of the library and the floor of the work it must do, both
// registered with the same settings so that they run interleaved in one process.
struct Comparison
{
    std::string row;
    std::string floor;
    // The highest ratio row / floor that counts as good; 0 when the row has no goal.
    double goal = 0;
    // The highest median of the row itself that counts as good; 0 when it has no such goal.
    double limitSeconds = 0;
    // The iterations of a counted run (bench/count): enough that they outweigh what the row and
    // its floor prepare once per run.
    int countIterations = 10;
};

using BenchmarkFunction = std::function<void(benchmark::State &)>;
using BenchmarkSettings = std::function<void(benchmark::internal::Benchmark *)>;

void registerComparison(const Comparison &comparison, const BenchmarkFunction &row, const BenchmarkFunction &floor,
                        const BenchmarkSettings &settings);

// What registerComparison() registers from now on instead of the timed benchmarks, which ignore
// their settings: the counted runs of a count, for one.
using ComparisonRegistration = void (*)(const Comparison &comparison, const BenchmarkFunction &row,
                                        const BenchmarkFunction &floor);
void registerComparisonsAs(ComparisonRegistration registration);

// In the order of registration, which is the order of the table.
const std::vector<Comparison> &comparisons();

std::string floorBenchmarkName(const std::string &row);

// The settings of benchmarks whose iterations time only the work itself with timeIteration() or
// SetIterationTime(), leaving out what prepares the next iteration.
inline void manuallyTimed(benchmark::internal::Benchmark *benchmark)
{
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Times one call of work as the current iteration; work returns false when it failed, which ends
// the benchmark with message. Returns whether the benchmark goes on.
template <typename Work>
bool timeIteration(benchmark::State &state, const char *message, Work work)
{
    const auto begin = std::chrono::steady_clock::now();
    const bool succeeded = work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    if (!succeeded) {
        state.SkipWithError(message);
        return false;
    }
    state.SetIterationTime(elapsed.count());
    return true;
}

#endif
