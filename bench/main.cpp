// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "benchmarkenvironment.h"
#include "benchmarks.h"
#include "comparison.h"
#include "counttable.h"
#include "firstaccess.h"
#include "instructioncount.h"
#include "mediancollector.h"
#include "memorygrowth.h"
#include "resulttable.h"

#include <pantrelle/keychain.h>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options
{
    QString jsonFile;
    // Callgrind's dump file when the run counts instructions (bench/count) instead of timing.
    QString countDumpFile;
    int memoryJobCount = 100000;
    // What is left for Google Benchmark, its defaults first so that the caller's flags win.
    std::vector<char *> benchmarkArguments;
};

// Interleaved repetitions: a row and its floor take turns, so slow phases of the machine
// fall on both. The medians are over the repetitions. A count runs each benchmark in turn, as
// often as its comparison says.
char repetitions[] = "--benchmark_repetitions=9";
char interleaving[] = "--benchmark_enable_random_interleaving=true";

bool parseOptions(int argc, char **argv, Options *options)
{
    std::vector<char *> callerArguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
            options->jsonFile = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            options->countDumpFile = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--memory-jobs") == 0 && i + 1 < argc) {
            options->memoryJobCount = std::atoi(argv[++i]);
        } else if (std::strncmp(argv[i], "--benchmark_", 12) == 0) {
            callerArguments.push_back(argv[i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--json FILE] [--memory-jobs COUNT] [--count DUMPFILE] [--benchmark_...]\n"
                         "  --json FILE          also write the table as JSON to FILE\n"
                         "  --memory-jobs COUNT  jobs of the memory and reference check (100000)\n"
                         "  --count DUMPFILE     count instructions under callgrind, whose dump file is\n"
                         "                       DUMPFILE, instead of timing (see bench/count)\n",
                         argv[0]);
            return false;
        }
    }
    options->benchmarkArguments = {argv[0]};
    if (options->countDumpFile.isEmpty())
        options->benchmarkArguments.insert(options->benchmarkArguments.end(), {repetitions, interleaving});
    options->benchmarkArguments.insert(options->benchmarkArguments.end(), callerArguments.cbegin(),
                                       callerArguments.cend());
    return options->memoryJobCount > 0;
}

// The settings of the VM's compilers, which decide what code the Java work runs as.
QString compilerSettings(const JavaFloors &floors)
{
    QStringList settings;
    for (const char *option : {"TieredCompilation", "TieredStopAtLevel", "BackgroundCompilation"})
        settings.append(QLatin1String(option) + QLatin1Char('=') + floors.vmOption(QLatin1String(option)));
    return settings.join(QStringLiteral(", "));
}

// Writes over one entry, reads it back and deletes an entry that does not exist, in turn, so every
// job runs through the executor, the key store and the settings, and no job generates a key pair.
Pantrelle::Job *memoryCheckJob(int index)
{
    const QString service = QStringLiteral("memory");
    switch (index % 3) {
    case 0: {
        auto *write = new Pantrelle::WritePasswordJob(service);
        write->setKey(QStringLiteral("entry"));
        write->setBinaryData(payload(16));
        return write;
    }
    case 1: {
        auto *read = new Pantrelle::ReadPasswordJob(service);
        read->setKey(QStringLiteral("entry"));
        return read;
    }
    default: {
        auto *remove = new Pantrelle::DeletePasswordJob(service);
        remove->setKey(QStringLiteral("absent"));
        return remove;
    }
    }
}

bool writeJson(const QString &fileName, const ResultTable &table)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(table.json()).toJson()) > 0;
}

}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (isFirstAccessProcess(argc, argv))
        return runFirstAccessProcess(argc, argv);
    Options options;
    if (!parseOptions(argc, argv, &options))
        return 2;
    if (!options.countDumpFile.isEmpty() && !countInstructions(options.countDumpFile)) {
        std::fprintf(stderr, "this build cannot count instructions: it was made without valgrind/callgrind.h\n");
        return 1;
    }
    int benchmarkArgumentCount = int(options.benchmarkArguments.size());
    benchmark::Initialize(&benchmarkArgumentCount, options.benchmarkArguments.data());

    const BenchmarkEnvironment environment;
    if (!environment.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(environment.problem()));
        return 1;
    }
    if (!registerKeyStoreBenchmarks(environment) || !registerProtectedBenchmarks(environment)
        || !registerFirstAccessBenchmarks(environment)
        || !registerServiceBenchmarks(environment) || !registerQueueBenchmarks() || !registerBridgeBenchmarks())
        return 1;

    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    if (isCountingInstructions()) {
        const QString table = countTable(comparisons(), compilerSettings(environment.floors()));
        std::fputs(table.toUtf8().constData(), stdout);
        return table.isEmpty() ? 1 : 0;
    }

    ResultTable table;
    for (const Comparison &comparison : comparisons()) {
        const std::string floor = floorBenchmarkName(comparison.row);
        table.addComparison(comparison, collector.medianSeconds(comparison.row), collector.medianSeconds(floor),
                            collector.repetitionSeconds(comparison.row), collector.repetitionSeconds(floor));
    }
    table.setMemoryGrowth(measureMemoryGrowth(options.memoryJobCount, memoryCheckJob));

    std::fputs(table.markdown().toUtf8().constData(), stdout);
    if (!options.jsonFile.isEmpty() && !writeJson(options.jsonFile, table)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(options.jsonFile));
        return 1;
    }
    return table.allMeasured() ? 0 : 1;
}
