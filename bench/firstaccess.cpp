// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "firstaccess.h"

#include "benchmarkenvironment.h"
#include "benchmarks.h"
#include "comparison.h"
#include "javafloors.h"
#include "timedjobs.h"

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QSettings>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace Pantrelle;

namespace {

const char processOption[] = "--first-access-process";
const char libraryRead[] = "library";
const char floorRead[] = "floor";
constexpr int payloadSize = 128;

const QString service = QStringLiteral("firstaccess");
const QString key = QStringLiteral("entry");

std::optional<double> timeLibraryRead()
{
    auto *job = new ReadPasswordJob(service);
    job->setKey(key);
    return runToCompletion(job);
}

// What an application that reads the entry by hand does: the same settings reads, then the Java
// work of the read in one call.
std::optional<double> timeFloorRead(const JavaFloors &floors)
{
    const auto begin = std::chrono::steady_clock::now();
    const QSettings settings(service, QString());
    const QString dataKey = key + QLatin1String("/data");
    if (!settings.contains(dataKey))
        return std::nullopt;
    const QByteArray plaintext = floors.read(aliasOf(service, key), settings.value(dataKey).toByteArray());
    const QString type = settings.value(key + QLatin1String("/type")).toString();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    if (plaintext.size() != payloadSize || type.isEmpty())
        return std::nullopt;
    return elapsed.count();
}

// One new process, which prints the seconds of its read; nothing when it failed.
std::optional<double> timeInNewProcess(const BenchmarkEnvironment &environment, const char *read)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(processOption), QString::fromLatin1(read), environment.settingsDirectory(),
                   environment.keyStoreDirectory()});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return seconds;
}

BenchmarkFunction inNewProcesses(const BenchmarkEnvironment &environment, const char *read)
{
    return [&environment, read](benchmark::State &state) {
        for (auto _ : state) {
            const std::optional<double> seconds = timeInNewProcess(environment, read);
            if (!seconds) {
                state.SkipWithError("the first read's process failed");
                break;
            }
            state.SetIterationTime(*seconds);
        }
    };
}

} // namespace

bool isFirstAccessProcess(int argc, char **argv)
{
    return argc == 5 && std::strcmp(argv[1], processOption) == 0;
}

int runFirstAccessProcess(int argc, char **argv)
{
    if (!isFirstAccessProcess(argc, argv))
        return 2;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromLocal8Bit(argv[3]));
    PantrelleHost::setKeyStoreLocation(QString::fromLocal8Bit(argv[4]));
    qputenv("PANTRELLE_BACKEND", "host");
    // The VM is running before the first read, as an application's is; loading the floors starts it.
    const JavaFloors floors;
    if (!floors.isValid())
        return 1;
    const std::optional<double> seconds =
        std::strcmp(argv[2], libraryRead) == 0 ? timeLibraryRead() : timeFloorRead(floors);
    if (!seconds)
        return 1;
    // In the C locale's notation whatever the process's locale, for the parent to read.
    std::fputs(QByteArray::number(*seconds, 'g', 9).append('\n').constData(), stdout);
    return 0;
}

bool registerFirstAccessBenchmarks(const BenchmarkEnvironment &environment)
{
    auto *write = new WritePasswordJob(service);
    write->setKey(key);
    write->setBinaryData(payload(payloadSize));
    if (!runToCompletion(write))
        return false;
    registerComparison({"first read of a service in a new process, 128 B",
                        "the same QSettings reads and Java load, getEntry, init, decrypt, cold in a new process", 1.25},
                       inNewProcesses(environment, libraryRead), inNewProcesses(environment, floorRead),
                       [](benchmark::internal::Benchmark *benchmark) {
                           manuallyTimed(benchmark);
                           benchmark->Iterations(3);
                       });
    return true;
}
