// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_RESULTTABLE_H
#define PANTRELLE_BENCH_RESULTTABLE_H

#include "comparison.h"
#include "memorygrowth.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <vector>

// The one table of a run: every comparison with both medians, their ratio and how far the ratio
// strays over the repetitions, then what the long run of jobs left behind, and the Qt and the
// machine it ran on.
class ResultTable
{
public:
    // A median below zero stands for a benchmark that failed. The repetitions, indexed alike, pair
    // each run of the row with the run of its floor in the same round.
    void addComparison(const Comparison &comparison, double rowSeconds, double floorSeconds,
                       const std::vector<double> &rowRepetitions, const std::vector<double> &floorRepetitions);
    void setMemoryGrowth(const MemoryGrowth &growth);

    // False when a benchmark failed or a goal was missed.
    bool allGoalsHold() const;
    // False when a benchmark failed.
    bool allMeasured() const;

    QString markdown() const;
    QJsonObject json() const;

private:
    struct Line
    {
        QString row;
        QString value;
        QString floor;
        QString floorValue;
        double ratio;
        QString spread; // the lowest and the highest ratio of one round; empty: none
        QString goal;  // empty: none
        bool holds;
        bool measured;
        QJsonObject json;
    };

    QList<Line> lines;
};

#endif
