// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "comparison.h"

namespace {

std::vector<Comparison> &registeredComparisons()
{
    static std::vector<Comparison> all;
    return all;
}

ComparisonRegistration otherRegistration = nullptr;

}

void registerComparison(const Comparison &comparison, const BenchmarkFunction &row, const BenchmarkFunction &floor,
                        const BenchmarkSettings &settings)
{
    registeredComparisons().push_back(comparison);
    if (otherRegistration) {
        otherRegistration(comparison, row, floor);
        return;
    }
    settings(benchmark::RegisterBenchmark(comparison.row.c_str(), row));
    settings(benchmark::RegisterBenchmark(floorBenchmarkName(comparison.row).c_str(), floor));
}

void registerComparisonsAs(ComparisonRegistration registration)
{
    otherRegistration = registration;
}

const std::vector<Comparison> &comparisons()
{
    return registeredComparisons();
}

std::string floorBenchmarkName(const std::string &row)
{
    return row + " (floor)";
}
