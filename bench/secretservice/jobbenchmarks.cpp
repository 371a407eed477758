// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// What each job costs on the keyring against two others that do the same work: the D-Bus calls
// of the job made by a minimal Qt D-Bus program, and libsecret's synchronous calls, which an
// application would use instead of the library. All against a gnome-keyring-daemon on a private
// bus; the table gives the medians of the repetitions.

#include "comparison.h"
#include "dbusfloor.h"
#include "libsecretcalls.h"
#include "mediancollector.h"
#include "privatekeyring.h"
#include "resulttable.h"
#include "timedjobs.h"

#include <pantrelle/keychain.h>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const QString service = QStringLiteral("bench-jobs");
const QString key = QStringLiteral("entry");
const QByteArray secret(32, 's');
constexpr int listedEntries = 10;
const QString listedService = QStringLiteral("bench-jobs-listed");

DBusFloor *floorCalls = nullptr;

std::optional<double> writeJob()
{
    auto *job = new Pantrelle::WritePasswordJob(service);
    job->setKey(key);
    job->setBinaryData(secret);
    return runToCompletion(job);
}

std::optional<double> readJob()
{
    auto *job = new Pantrelle::ReadPasswordJob(service);
    job->setKey(key);
    return runToCompletion(job);
}

std::optional<double> deleteJob()
{
    auto *job = new Pantrelle::DeletePasswordJob(service);
    job->setKey(key);
    return runToCompletion(job);
}

std::optional<double> listJob()
{
    return runToCompletion(new Pantrelle::ListPasswordsJob(listedService));
}

// Times each iteration's job; prepare runs outside the timing first.
template <typename Prepare>
BenchmarkFunction jobRow(std::optional<double> (*job)(), Prepare prepare)
{
    return [job, prepare](benchmark::State &state) {
        for (auto _ : state) {
            if (!prepare()) {
                state.SkipWithError("cannot prepare the entry");
                break;
            }
            const std::optional<double> seconds = job();
            if (!seconds) {
                state.SkipWithError("the job failed");
                break;
            }
            state.SetIterationTime(*seconds);
        }
    };
}

template <typename Prepare, typename Work>
BenchmarkFunction callsRow(const char *message, Prepare prepare, Work work)
{
    return [message, prepare, work](benchmark::State &state) {
        for (auto _ : state) {
            if (!prepare()) {
                state.SkipWithError("cannot prepare the entry");
                break;
            }
            if (!timeIteration(state, message, work))
                break;
        }
    };
}

bool entryExists()
{
    return writeJob().has_value();
}

bool nothingToPrepare()
{
    return true;
}

void registerJobBenchmarks()
{
    const std::string stdService = service.toStdString();
    const std::string stdKey = key.toStdString();
    const std::string stdSecret = secret.toStdString();
    const std::string stdListed = listedService.toStdString();

    const auto writeRow = jobRow(writeJob, entryExists);
    const auto readRow = jobRow(readJob, entryExists);
    const auto deleteRow = jobRow(deleteJob, entryExists);
    const auto listRow = jobRow(listJob, nothingToPrepare);

    registerComparison({"write job, 32 B over an entry", "Qt D-Bus: ReadAlias, Locked, SearchItems, Attributes, SetSecret", 1.25},
                       writeRow,
                       callsRow("the calls failed", entryExists, [] { return floorCalls->write(service, key, secret); }),
                       manuallyTimed);
    registerComparison({"write job, 32 B over an entry (against libsecret)", "secret_password_store_sync", 1.0}, writeRow,
                       callsRow("libsecret failed", entryExists,
                                [=] { return LibsecretCalls::store(stdService, stdKey, stdSecret); }),
                       manuallyTimed);
    registerComparison({"read job, 32 B", "Qt D-Bus: ReadAlias, Service.SearchItems, GetSecret, Attributes", 1.25}, readRow,
                       callsRow("the calls failed", entryExists, [] {
                           QByteArray read;
                           return floorCalls->read(service, key, &read) && read == secret;
                       }),
                       manuallyTimed);
    registerComparison({"read job, 32 B (against libsecret)", "secret_password_lookup_sync", 1.0}, readRow,
                       callsRow("libsecret failed", entryExists, [=] {
                           std::string read;
                           return LibsecretCalls::lookup(stdService, stdKey, &read) && read == stdSecret;
                       }),
                       manuallyTimed);
    registerComparison({"delete job", "Qt D-Bus: ReadAlias, Service.SearchItems, Delete", 1.25}, deleteRow,
                       callsRow("the calls failed", entryExists, [] { return floorCalls->remove(service, key); }),
                       manuallyTimed);
    registerComparison({"delete job (against libsecret)", "secret_password_clear_sync", 1.0}, deleteRow,
                       callsRow("libsecret failed", entryExists,
                                [=] { return LibsecretCalls::clear(stdService, stdKey); }),
                       manuallyTimed);
    registerComparison({"list job, 10 entries", "Qt D-Bus: ReadAlias, Locked, SearchItems, 10 × Attributes", 1.25}, listRow,
                       callsRow("the calls failed", nothingToPrepare, [] {
                           QStringList keys;
                           return floorCalls->list(listedService, &keys) && keys.size() == listedEntries;
                       }),
                       manuallyTimed);
    registerComparison({"list job, 10 entries (against libsecret)", "secret_password_search_sync, all items", 1.0},
                       listRow,
                       callsRow("libsecret failed", nothingToPrepare, [=] {
                           std::vector<std::string> keys;
                           return LibsecretCalls::search(stdListed, &keys) && keys.size() == size_t(listedEntries);
                       }),
                       manuallyTimed);
}

bool storeListedEntries()
{
    for (int i = 0; i < listedEntries; ++i) {
        auto *job = new Pantrelle::WritePasswordJob(listedService);
        job->setKey(QString::number(i));
        job->setTextData(QStringLiteral("value"));
        if (!runToCompletion(job))
            return false;
    }
    return true;
}

char repetitions[] = "--benchmark_repetitions=3";
char interleaving[] = "--benchmark_enable_random_interleaving=true";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::vector<char *> arguments{argv[0], repetitions, interleaving};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    int argumentCount = int(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());

    PrivateKeyring keyring;
    if (!keyring.startBus() || !keyring.startKeyring()) {
        std::fprintf(stderr, "%s\n", qPrintable(keyring.errorString()));
        return 1;
    }
    // The jobs, the floor and libsecret all reach the private keyring as the session's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toUtf8());
    qunsetenv("PANTRELLE_BACKEND");
    DBusFloor floor(QDBusConnection::sessionBus());
    if (!floor.isOpen() || !storeListedEntries()) {
        std::fprintf(stderr, "the private keyring does not take entries\n");
        return 1;
    }
    floorCalls = &floor;

    registerJobBenchmarks();
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    ResultTable table;
    for (const Comparison &comparison : comparisons()) {
        const std::string floorName = floorBenchmarkName(comparison.row);
        table.addComparison(comparison, collector.medianSeconds(comparison.row), collector.medianSeconds(floorName),
                            collector.repetitionSeconds(comparison.row), collector.repetitionSeconds(floorName));
    }
    std::fputs(table.markdown().toUtf8().constData(), stdout);
    return table.allMeasured() ? 0 : 1;
}
