// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_BENCHMARKS_H
#define PANTRELLE_BENCH_BENCHMARKS_H

class BenchmarkEnvironment;

// Each prepares the entries its benchmarks need and registers its comparisons, in the order of
// the table; false, after a message, when the preparation failed.
bool registerKeyStoreBenchmarks(const BenchmarkEnvironment &environment);
// Listing and deleting every entry of services of 10, 1,000 and 10,000 entries.
bool registerServiceBenchmarks(const BenchmarkEnvironment &environment);
// A protected entry's read and write against the same Java calls.
bool registerProtectedBenchmarks(const BenchmarkEnvironment &environment);
// The first read of a service, each in a new process, against the same work done cold by hand.
bool registerFirstAccessBenchmarks(const BenchmarkEnvironment &environment);
bool registerQueueBenchmarks();
// The read loop decrypts the 245-byte entry that registerKeyStoreBenchmarks() prepared.
bool registerBridgeBenchmarks();

#endif
