// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "benchmarkenvironment.h"
#include "benchmarks.h"
#include "comparison.h"
#include "timedjobs.h"

#include "job_p.h"

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QSettings>

#include <memory>

using namespace Pantrelle;

namespace {

QString typeKey(const QString &key)
{
    return key + QLatin1String("/type");
}

QString dataKey(const QString &key)
{
    return key + QLatin1String("/data");
}

// Points the key store at directory while it lives, and back at the one of the other benchmarks.
class KeyStoreLocation
{
public:
    KeyStoreLocation(const QString &directory, QString previous)
        : previous(std::move(previous))
    {
        PantrelleHost::setKeyStoreLocation(directory);
    }
    ~KeyStoreLocation() { PantrelleHost::setKeyStoreLocation(previous); }
    KeyStoreLocation(const KeyStoreLocation &) = delete;
    KeyStoreLocation &operator=(const KeyStoreLocation &) = delete;

private:
    const QString previous;
};

// A service of count complete entries in its own settings and a key store of its own, as an
// application's key store holds only its own entries: listing walks every alias of the key store.
// One write makes the first entry; the others get copies of its key pair and its stored values,
// and everything is kept so that it can be put back after each clear, outside the measurement.
class ServiceOfEntries
{
public:
    ServiceOfEntries(const QString &service, int count, const QString &sharedKeyStore, const JavaFloors &floors)
        : service(service), count(count), sharedKeyStore(sharedKeyStore),
          keyStore(sharedKeyStore + QLatin1Char('-') + service), floors(floors)
    {
        for (int i = 0; i < count; ++i) {
            keys.append(QStringLiteral("account-%1@example.org").arg(i));
            aliases.append(aliasOf(service, keys.last()));
        }
    }

    // While it lives, the jobs and the floors use this service's key store.
    std::unique_ptr<KeyStoreLocation> useKeyStore() const
    {
        return std::make_unique<KeyStoreLocation>(keyStore.path(), sharedKeyStore);
    }

    bool prepare()
    {
        const auto location = useKeyStore();
        const QSet<QString> before = entryFiles();
        auto *write = new WritePasswordJob(service);
        write->setKey(keys.first());
        write->setBinaryData(payload(128));
        if (!runToCompletion(write) || !floors.copyKeyPair(aliases.first(), aliases.mid(1)))
            return false;
        {
            QSettings settings(service, QString());
            storedType = settings.value(typeKey(keys.first())).toString();
            storedData = settings.value(dataKey(keys.first())).toByteArray();
        }
        if (storedData.isEmpty() || !restore())
            return false;
        QSet<QString> added = entryFiles();
        added.subtract(before);
        for (const QString &name : qAsConst(added)) {
            QFile file(keyStore.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            entryFileContents.insert(name, file.readAll());
        }
        return entryFileContents.size() == count;
    }

    // Puts back every key pair file and every settings value that a clear removed.
    bool restore() const
    {
        for (auto file = entryFileContents.cbegin(); file != entryFileContents.cend(); ++file) {
            QFile entryFile(keyStore.filePath(file.key()));
            if (entryFile.exists())
                continue;
            if (!entryFile.open(QIODevice::WriteOnly) || entryFile.write(file.value()) != file.value().size())
                return false;
            entryFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QSettings settings(service, QString());
        if (settings.contains(dataKey(keys.last())))
            return true;
        for (const QString &key : keys) {
            settings.setValue(typeKey(key), storedType);
            settings.setValue(dataKey(key), storedData);
        }
        settings.sync();
        return settings.status() == QSettings::NoError;
    }

    const QString service;
    const int count;
    QStringList keys;
    QStringList aliases;

private:
    QSet<QString> entryFiles() const
    {
        const QStringList names = keyStore.entryList(QDir::Files);
        return QSet<QString>(names.cbegin(), names.cend());
    }

    const QString sharedKeyStore;
    const QDir keyStore;
    const JavaFloors &floors;
    QString storedType;
    QByteArray storedData;
    QHash<QString, QByteArray> entryFileContents;
};

std::string entriesRow(const char *job, int count)
{
    return std::string(job) + ", " + QLocale(QLocale::English).toString(count).toStdString() + " entries";
}

void serviceSettings(benchmark::internal::Benchmark *benchmark)
{
    manuallyTimed(benchmark);
    benchmark->MinTime(0.2);
}

void registerList(const std::shared_ptr<ServiceOfEntries> &entries, const JavaFloors &floors)
{
    registerComparison(
        {entriesRow("list job", entries->count), "Java load, aliases() walk + one QSettings read of every key", 1.25},
        [entries](benchmark::State &state) {
            const auto location = entries->useKeyStore();
            for (auto _ : state) {
                // A clear may have run before.
                if (!entries->restore()) {
                    state.SkipWithError("cannot restore the entries");
                    break;
                }
                ListPasswordsJob job(entries->service);
                job.setAutoDelete(false);
                const std::optional<double> seconds = runToCompletion(&job);
                if (!seconds || job.keys().size() != entries->count) {
                    state.SkipWithError("the list job failed");
                    break;
                }
                state.SetIterationTime(*seconds);
            }
        },
        [entries, &floors](benchmark::State &state) {
            const auto location = entries->useKeyStore();
            const QString prefix = aliasOf(entries->service, QString());
            for (auto _ : state) {
                if (!entries->restore()) {
                    state.SkipWithError("cannot restore the entries");
                    break;
                }
                const bool goOn = timeIteration(state, "the Java listing failed", [&] {
                    const int aliasCount = floors.countAliases(prefix);
                    const QStringList settingsKeys = QSettings(entries->service, QString()).allKeys();
                    return aliasCount == entries->count && settingsKeys.size() == 2 * entries->count;
                });
                if (!goOn)
                    break;
            }
        },
        serviceSettings);
}

void registerClear(const std::shared_ptr<ServiceOfEntries> &entries, const JavaFloors &floors)
{
    registerComparison(
        {entriesRow("delete-all job", entries->count),
         "Java load, one deleteEntry per entry + the same QSettings removes and one sync()", 1.25},
        [entries](benchmark::State &state) {
            const auto location = entries->useKeyStore();
            for (auto _ : state) {
                if (!entries->restore()) {
                    state.SkipWithError("cannot restore the entries");
                    break;
                }
                auto *job = new DeleteAllPasswordsJob(entries->service);
                const std::optional<double> seconds = runToCompletion(job);
                if (!seconds) {
                    state.SkipWithError("the delete-all job failed");
                    break;
                }
                state.SetIterationTime(*seconds);
            }
        },
        [entries, &floors](benchmark::State &state) {
            const auto location = entries->useKeyStore();
            for (auto _ : state) {
                if (!entries->restore()) {
                    state.SkipWithError("cannot restore the entries");
                    break;
                }
                const bool goOn = timeIteration(state, "the Java delete-all failed", [&] {
                    if (!floors.deleteAll(entries->aliases))
                        return false;
                    QSettings settings(entries->service, QString());
                    for (const QString &key : qAsConst(entries->keys)) {
                        settings.remove(typeKey(key));
                        settings.remove(dataKey(key));
                    }
                    settings.sync();
                    return settings.status() == QSettings::NoError;
                });
                if (!goOn)
                    break;
            }
        },
        serviceSettings);
}

} // namespace

bool registerServiceBenchmarks(const BenchmarkEnvironment &environment)
{
    for (int count : {10, 1000, 10000}) {
        auto entries = std::make_shared<ServiceOfEntries>(QStringLiteral("service-%1").arg(count), count,
                                                          environment.keyStoreDirectory(), environment.floors());
        if (!entries->prepare()) {
            qCritical("cannot prepare the %d entries of the list and delete-all benchmarks", count);
            return false;
        }
        registerList(entries, environment.floors());
        registerClear(entries, environment.floors());
    }
    return true;
}
