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
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
            continue;
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        medians[name] = seconds;
        std::cerr << name << ": median " << seconds * 1e6 << " us" << std::endl;
    }
}

double MedianCollector::medianSeconds(const std::string &benchmarkName) const
{
    const auto found = medians.find(benchmarkName);
    return found == medians.end() ? -1 : found->second;
}
