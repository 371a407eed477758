// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_MEMORYGROWTH_H
#define PANTRELLE_BENCH_MEMORYGROWTH_H

#include <functional>

namespace Pantrelle {
class Job;
}

// What a process holds before and after a long run of jobs: if anything is kept per job, the
// end values grow with the number of jobs.
struct MemoryGrowth
{
    int jobCount = 0;
    long peakKilobytesBefore = 0;  // getrusage ru_maxrss
    long peakKilobytesAfter = 0;
    long residentKilobytesBefore = 0;  // /proc/self/statm
    long residentKilobytesAfter = 0;
    int globalReferencesBefore = 0;
    int globalReferencesAfter = 0;
    bool jobsSucceeded = false;
};

// Runs jobCount jobs made by makeJob, a batch at a time as an application would, after a warm-up
// that lets the VM and the caches reach their working size.
MemoryGrowth measureMemoryGrowth(int jobCount, const std::function<Pantrelle::Job *(int index)> &makeJob);

#endif
