// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "counttable.h"

#include "instructioncount.h"

#include <QtCore/QLocale>

namespace {

QString instructions(double count)
{
    return count < 0 ? QStringLiteral("no result") : QLocale(QLocale::English).toString(qRound64(count));
}

} // namespace

QString countTable(const std::vector<Comparison> &comparisons, const QString &compilerSettings)
{
    QString table;
    for (const Comparison &comparison : comparisons) {
        const double row = instructionsPerIteration(comparison.row);
        const double floor = instructionsPerIteration(floorBenchmarkName(comparison.row));
        if (row < 0 && floor < 0)
            continue;
        const bool counted = row >= 0 && floor > 0;
        const double ratio = counted ? row / floor : -1;
        QString goal;
        if (comparison.goal > 0) {
            goal = QStringLiteral("≤ ") + QString::number(comparison.goal, 'f', 2);
            if (counted)
                goal += ratio <= comparison.goal ? QStringLiteral(" holds") : QStringLiteral(" missed");
        }
        table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                     .arg(QString::fromStdString(comparison.row), instructions(row),
                          QString::fromStdString(comparison.floor), instructions(floor),
                          counted ? QString::number(ratio, 'f', 2) : QStringLiteral("-"), goal);
    }
    if (table.isEmpty())
        return table;
    return QStringLiteral("| row | instructions | floor | floor instructions | ratio | goal |\n"
                          "|---|--:|---|--:|--:|---|\n")
        + table + QStringLiteral("\nInstructions per iteration under callgrind; Qt %1; VM: %2\n")
                      .arg(QString::fromLatin1(qVersion()), compilerSettings);
}
