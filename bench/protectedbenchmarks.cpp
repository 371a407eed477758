// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "benchmarkenvironment.h"
#include "benchmarks.h"
#include "comparison.h"
#include "timedjobs.h"

#include <pantrelle/keychain.h>

#include <QtCore/QSettings>

#include <memory>

using namespace Pantrelle;

namespace {

// StrongBox at API 31: the key store keeps the key, and KeyInfo tells its level with the call
// that arrived then, so the job does its whole report.
constexpr int apiLevel = 31;
constexpr int payloadSize = 128;
const Protections protections = StrongBox;

const QString service = QStringLiteral("protected");
const QString key = QStringLiteral("entry");

std::unique_ptr<QSettings> serviceSettings()
{
    return std::make_unique<QSettings>(service, QString());
}

// The level stays played only while a row or its floor runs, so the other rows see the default.
class PlayedLevel
{
public:
    explicit PlayedLevel(const JavaFloors &floors) : floors(floors) { floors.playApiLevel(apiLevel); }
    ~PlayedLevel() { floors.resetApiLevel(); }

private:
    const JavaFloors &floors;
};

Job *protectedWrite()
{
    auto *job = new WritePasswordJob(service);
    job->setKey(key);
    job->setBinaryData(payload(payloadSize));
    job->setProtections(protections);
    return job;
}

void timeJobs(benchmark::State &state, const std::function<Job *()> &makeJob)
{
    for (auto _ : state) {
        const std::optional<double> seconds = runToCompletion(makeJob());
        if (!seconds) {
            state.SkipWithError("the job failed");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}

void settingsOfKeyStore(benchmark::internal::Benchmark *benchmark)
{
    manuallyTimed(benchmark);
    benchmark->MinTime(0.2);
}

} // namespace

bool registerProtectedBenchmarks(const BenchmarkEnvironment &environment)
{
    const JavaFloors &floors = environment.floors();
    {
        // The entry's key is made by a first write, as an application's first write makes it.
        const PlayedLevel level(floors);
        if (!runToCompletion(protectedWrite()))
            return false;
    }
    const QString alias = aliasOf(service, key);
    registerComparison(
        {"protected read job, StrongBox, API 31",
         "Java load, getEntry, AES-GCM init, decrypt, KeyInfo + the same QSettings reads", 1.25},
        [&floors](benchmark::State &state) {
            const PlayedLevel level(floors);
            timeJobs(state, [] {
                auto *job = new ReadPasswordJob(service);
                job->setKey(key);
                return job;
            });
        },
        [&floors, alias](benchmark::State &state) {
            const PlayedLevel level(floors);
            for (auto _ : state) {
                const bool goOn = timeIteration(state, "the Java read failed", [&] {
                    const auto settings = serviceSettings();
                    const QString dataKey = key + QLatin1String("/data");
                    if (!settings->contains(dataKey))
                        return false;
                    const QByteArray plaintext = floors.protectedRead(alias, settings->value(dataKey).toByteArray());
                    const QString type = settings->value(key + QLatin1String("/type")).toString();
                    return plaintext.size() == payloadSize && !type.isEmpty();
                });
                if (!goOn)
                    break;
            }
        },
        settingsOfKeyStore);
    registerComparison(
        {"protected write job, StrongBox, API 31, key exists",
         "Java load, containsAlias, getEntry, AES-GCM init, encrypt, KeyInfo + the same QSettings writes and sync()",
         1.25},
        [&floors](benchmark::State &state) {
            const PlayedLevel level(floors);
            timeJobs(state, protectedWrite);
        },
        [&floors, alias](benchmark::State &state) {
            const PlayedLevel level(floors);
            const QByteArray data = payload(payloadSize);
            for (auto _ : state) {
                const bool goOn = timeIteration(state, "the Java write failed", [&] {
                    const QByteArray stored = floors.protectedWrite(alias, data);
                    if (stored.isEmpty())
                        return false;
                    const auto settings = serviceSettings();
                    settings->setValue(key + QLatin1String("/type"), QStringLiteral("KeyStoreAesGcm:Binary"));
                    settings->setValue(key + QLatin1String("/data"), stored);
                    settings->sync();
                    return settings->status() == QSettings::NoError;
                });
                if (!goOn)
                    break;
            }
        },
        settingsOfKeyStore);
    return true;
}
