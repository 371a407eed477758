// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_MEDIANCOLLECTOR_H
#define PANTRELLE_BENCH_MEDIANCOLLECTOR_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Keeps the median over the repetitions of each benchmark and the time of each repetition, in
// seconds, and tells on the error stream how far the run has come, since the table comes only at
// the end.
class MedianCollector : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &runs) override;

    // Negative when the benchmark did not run or failed.
    double medianSeconds(const std::string &benchmarkName) const;
    // Indexed by repetition; empty when the benchmark did not run or failed.
    std::vector<double> repetitionSeconds(const std::string &benchmarkName) const;

private:
    std::map<std::string, double> medians;
    std::map<std::string, std::vector<double>> repetitions;
};

#endif
