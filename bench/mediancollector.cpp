// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "mediancollector.h"

#include <iostream>

bool MedianCollector::ReportContext(const Context &)
{
    return true;
}

void MedianCollector::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        const std::string &name = run.run_name.function_name;
        if (run.error_occurred) {
            std::cerr << name << ": " << run.error_message << std::endl;
            continue;
        }
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Iteration && run.repetition_index >= 0) {
            std::vector<double> &times = repetitions[name];
            if (times.size() <= size_t(run.repetition_index))
                times.resize(size_t(run.repetition_index) + 1, -1);
            times[size_t(run.repetition_index)] = seconds;
            continue;
        }
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
            continue;
        medians[name] = seconds;
        std::cerr << name << ": median " << seconds * 1e6 << " us" << std::endl;
    }
}

double MedianCollector::medianSeconds(const std::string &benchmarkName) const
{
    const auto found = medians.find(benchmarkName);
    return found == medians.end() ? -1 : found->second;
}

std::vector<double> MedianCollector::repetitionSeconds(const std::string &benchmarkName) const
{
    const auto found = repetitions.find(benchmarkName);
    if (found == repetitions.end() || medianSeconds(benchmarkName) < 0)
        return {};
    return found->second;
}
