// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_FIRSTACCESS_H
#define PANTRELLE_BENCH_FIRSTACCESS_H

#include <QtCore/QStringList>

// The first read of a service in a process: each iteration is a new process of this program,
// which starts the VM, then times one read of an entry written earlier, cold, through the library
// or through the floor's Java calls.

// The arguments that make this program such a process instead of the benchmarks.
bool isFirstAccessProcess(int argc, char **argv);
// Runs the process that the arguments describe and prints its seconds; the exit code.
int runFirstAccessProcess(int argc, char **argv);

#endif
