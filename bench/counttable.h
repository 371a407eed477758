// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_COUNTTABLE_H
#define PANTRELLE_BENCH_COUNTTABLE_H

#include "comparison.h"

#include <QtCore/QString>

#include <vector>

// The table of a run that counted instructions: each comparison that ran, with the instructions
// of one iteration of the row and of its floor, their ratio and its goal, then the Qt and the
// VM's compiler settings that the counts hold for. Empty when no comparison ran.
QString countTable(const std::vector<Comparison> &comparisons, const QString &compilerSettings);

#endif
