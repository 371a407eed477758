// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "resulttable.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <algorithm>
#include <utility>

#include <sched.h>

namespace {

QString duration(double seconds)
{
    if (seconds < 0)
        return QStringLiteral("no result");
    if (seconds < 1e-3)
        return QString::number(seconds * 1e6, 'f', seconds < 1e-5 ? 2 : 1) + QStringLiteral(" µs");
    return QString::number(seconds * 1e3, 'f', seconds < 1e-2 ? 3 : 1) + QStringLiteral(" ms");
}

QString mebibytes(long kilobytes)
{
    return QString::number(kilobytes / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

QString ratioText(double ratio)
{
    return ratio < 0 ? QStringLiteral("-") : QString::number(ratio, 'f', 2);
}

QString cpuModel()
{
    QFile cpuInfo(QStringLiteral("/proc/cpuinfo"));
    if (!cpuInfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QRegularExpression modelName(QStringLiteral("^model name\\s*:\\s*(.*)$"),
                                       QRegularExpression::MultilineOption);
    return modelName.match(QString::fromUtf8(cpuInfo.readAll())).captured(1).trimmed();
}

// What nproc prints: the CPUs this process may run on.
int processorCount()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : QThread::idealThreadCount();
}

QString machine()
{
    return QStringLiteral("Qt %1, nproc %2, %3").arg(QString::fromLatin1(qVersion())).arg(processorCount()).arg(cpuModel());
}

// The lowest and the highest ratio of a row's run to its floor's run of the same round.
std::pair<double, double> ratioRange(const std::vector<double> &rows, const std::vector<double> &floors)
{
    double lowest = -1;
    double highest = -1;
    for (size_t i = 0; i < std::min(rows.size(), floors.size()); ++i) {
        if (rows[i] < 0 || floors[i] <= 0)
            continue;
        const double ratio = rows[i] / floors[i];
        lowest = lowest < 0 ? ratio : std::min(lowest, ratio);
        highest = std::max(highest, ratio);
    }
    return {lowest, highest};
}

}

void ResultTable::addComparison(const Comparison &comparison, double rowSeconds, double floorSeconds,
                                const std::vector<double> &rowRepetitions, const std::vector<double> &floorRepetitions)
{
    const bool measured = rowSeconds >= 0 && floorSeconds > 0;
    const double ratio = measured ? rowSeconds / floorSeconds : -1;
    const bool holds = measured && (comparison.goal == 0 || ratio <= comparison.goal)
        && (comparison.limitSeconds == 0 || rowSeconds <= comparison.limitSeconds);
    const auto [lowest, highest] = ratioRange(rowRepetitions, floorRepetitions);
    QJsonObject json{{QStringLiteral("row"), QString::fromStdString(comparison.row)},
                     {QStringLiteral("median_seconds"), rowSeconds},
                     {QStringLiteral("floor"), QString::fromStdString(comparison.floor)},
                     {QStringLiteral("floor_median_seconds"), floorSeconds},
                     {QStringLiteral("ratio"), ratio},
                     {QStringLiteral("ratio_lowest"), lowest},
                     {QStringLiteral("ratio_highest"), highest},
                     {QStringLiteral("holds"), holds}};
    if (comparison.goal > 0)
        json.insert(QStringLiteral("goal"), comparison.goal);
    if (comparison.limitSeconds > 0)
        json.insert(QStringLiteral("limit_seconds"), comparison.limitSeconds);
    QString goal = comparison.goal > 0 ? QStringLiteral("≤ ") + QString::number(comparison.goal, 'f', 2) : QString();
    if (comparison.limitSeconds > 0)
        goal = QStringLiteral("≤ ") + duration(comparison.limitSeconds);
    const QString spread = measured && lowest >= 0 ? ratioText(lowest) + QStringLiteral("–") + ratioText(highest) : QString();
    lines.append({QString::fromStdString(comparison.row), duration(rowSeconds),
                  QString::fromStdString(comparison.floor), duration(floorSeconds), ratio, spread,
                  goal, holds, measured, json});
}

void ResultTable::setMemoryGrowth(const MemoryGrowth &growth)
{
    const QString jobs = QLocale(QLocale::English).toString(growth.jobCount) + QStringLiteral(" jobs");
    const auto line = [&](const QString &what, const QString &key, long before, long after, const QString &text,
                          const QString &beforeText, const QString &goal, bool holds) {
        lines.append({jobs + QStringLiteral(": ") + what, text, QStringLiteral("the same before the jobs"), beforeText,
                      before > 0 ? double(after) / double(before) : -1, QString(), goal, holds, growth.jobsSucceeded,
                      QJsonObject{{QStringLiteral("row"), jobs + QStringLiteral(": ") + what},
                                  {QStringLiteral("measure"), key},
                                  {QStringLiteral("jobs"), growth.jobCount},
                                  {QStringLiteral("before"), double(before)},
                                  {QStringLiteral("after"), double(after)},
                                  {QStringLiteral("holds"), holds}}});
    };
    line(QStringLiteral("peak memory (ru_maxrss)"), QStringLiteral("peak_kilobytes"), growth.peakKilobytesBefore,
         growth.peakKilobytesAfter, mebibytes(growth.peakKilobytesAfter), mebibytes(growth.peakKilobytesBefore),
         QString(), growth.jobsSucceeded);
    line(QStringLiteral("resident memory (statm)"), QStringLiteral("resident_kilobytes"),
         growth.residentKilobytesBefore, growth.residentKilobytesAfter, mebibytes(growth.residentKilobytesAfter),
         mebibytes(growth.residentKilobytesBefore), QString(), growth.jobsSucceeded);
    line(QStringLiteral("JNI global references"), QStringLiteral("global_references"), growth.globalReferencesBefore,
         growth.globalReferencesAfter, QString::number(growth.globalReferencesAfter),
         QString::number(growth.globalReferencesBefore), QStringLiteral("= before"),
         growth.jobsSucceeded && growth.globalReferencesAfter == growth.globalReferencesBefore);
}

bool ResultTable::allGoalsHold() const
{
    return std::all_of(lines.cbegin(), lines.cend(), [](const Line &line) { return line.holds; });
}

bool ResultTable::allMeasured() const
{
    return std::all_of(lines.cbegin(), lines.cend(), [](const Line &line) { return line.measured; });
}

QString ResultTable::markdown() const
{
    QString table = QStringLiteral("| row | median | floor | floor median | ratio | spread | goal |\n"
                                   "|---|--:|---|--:|--:|--:|---|\n");
    for (const Line &line : lines) {
        QString goal = line.goal;
        if (!line.measured)
            goal = QStringLiteral("no result");
        else if (!goal.isEmpty())
            goal += line.holds ? QStringLiteral(" holds") : QStringLiteral(" missed");
        table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n")
                     .arg(line.row, line.value, line.floor, line.floorValue, ratioText(line.ratio), line.spread, goal);
    }
    return table + QStringLiteral("\nMachine: ") + machine() + QLatin1Char('\n');
}

QJsonObject ResultTable::json() const
{
    QJsonArray rows;
    for (const Line &line : lines)
        rows.append(line.json);
    return QJsonObject{{QStringLiteral("machine"),
                        QJsonObject{{QStringLiteral("qt_version"), QString::fromLatin1(qVersion())},
                                    {QStringLiteral("nproc"), processorCount()},
                                    {QStringLiteral("cpu_model"), cpuModel()}}},
                       {QStringLiteral("rows"), rows},
                       {QStringLiteral("all_goals_hold"), allGoalsHold()}};
}
