// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_INSTRUCTIONCOUNT_H
#define PANTRELLE_BENCH_INSTRUCTIONCOUNT_H

#include "comparison.h"

#include <QtCore/QString>

#include <string>

// Instructions counted under callgrind, which the machine's load does not change, instead of
// time. Only the threads that do a row's work count: the benchmark's thread, the library's key
// store thread and any thread a row starts for its work, never the VM's own (its compilers, its
// collector), whose work the machine's timing decides. The row and its floor each run uncounted
// to warm up, then both twice counted, for their iterations and for twice as many; the difference
// over the iterations is what one iteration costs, without what a run prepares once.

// Makes this run count instead of time, under callgrind with --callgrind-out-file=dumpFile,
// --instr-atstart=no and --collect-atstart=no: registerComparison() registers the counted runs
// from now on. Before any benchmark is registered. False when this build cannot count: it was
// made without callgrind's header.
bool countInstructions(const QString &dumpFile);
bool isCountingInstructions();

// Counts the calling thread's instructions from now on until the counted run ends; a thread that
// a row starts for its work calls it first. Does nothing in a timed run.
void countThisThread();

// In a counted run, the calling thread's instructions do not count while one exists: for what a
// row prepares outside the time it measures.
class UncountedPart
{
public:
    UncountedPart();
    ~UncountedPart();
    Q_DISABLE_COPY(UncountedPart)

private:
    const bool paused;
};

// Instructions of one iteration of the benchmark; negative when it did not run or failed.
double instructionsPerIteration(const std::string &name);

#endif
