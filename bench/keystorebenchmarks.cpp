// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "benchmarkenvironment.h"
#include "benchmarks.h"
#include "comparison.h"
#include "instructioncount.h"
#include "timedjobs.h"

#include "job_p.h"

#include <pantrelle/keychain.h>

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QSettings>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <memory>

using namespace Pantrelle;

namespace {

constexpr int writePayloadSize = 128;

QString typeKey(const QString &key)
{
    return key + QLatin1String("/type");
}

QString dataKey(const QString &key)
{
    return key + QLatin1String("/data");
}

// The settings a job opens when it is given none.
std::unique_ptr<QSettings> serviceSettings(const QString &service)
{
    return std::make_unique<QSettings>(service, QString());
}

// The settings work of a write job after its Java work.
bool storeInSettings(const QString &service, const QString &key, const QByteArray &ciphertext)
{
    if (ciphertext.isEmpty())
        return false;
    const auto settings = serviceSettings(service);
    settings->setValue(typeKey(key), JobPrivate::modeToString(JobPrivate::Binary));
    settings->setValue(dataKey(key), ciphertext);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

// The settings work of a delete job after its Java work.
bool removeFromSettings(const QString &service, const QString &key)
{
    const auto settings = serviceSettings(service);
    settings->remove(typeKey(key));
    settings->remove(dataKey(key));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool writeEntry(const QString &service, const QString &key, const QByteArray &data)
{
    auto *job = new WritePasswordJob(service);
    job->setKey(key);
    job->setBinaryData(data);
    return runToCompletion(job).has_value();
}

// Reads the entry back through a job, so a benchmark never times a job that fails.
bool entryHolds(const QString &service, const QString &key, const QByteArray &data)
{
    ReadPasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    return runToCompletion(&job).has_value() && job.binaryData() == data;
}

bool prepareEntry(const QString &service, const QString &key, const QByteArray &data)
{
    if (writeEntry(service, key, data) && entryHolds(service, key, data))
        return true;
    qCritical("cannot prepare the entry %s of %s", qPrintable(key), qPrintable(service));
    return false;
}

template <typename MakeJob>
void timeJobs(benchmark::State &state, MakeJob makeJob)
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

Job *writeJob(const QString &service, const QString &key, const QByteArray &data)
{
    auto *job = new WritePasswordJob(service);
    job->setKey(key);
    job->setBinaryData(data);
    return job;
}

void keyStoreSettings(benchmark::internal::Benchmark *benchmark)
{
    manuallyTimed(benchmark);
    benchmark->MinTime(0.2);
}

void registerRead(const JavaFloors &floors, int size)
{
    const QString service = QStringLiteral("read");
    const QString key = QStringLiteral("payload-%1").arg(size);
    const std::string row = "read job, " + std::to_string(size) + " B";
    registerComparison(
        {row, "Java load, getEntry, init, decrypt + the same QSettings reads", 1.10},
        [=](benchmark::State &state) {
            timeJobs(state, [&] {
                auto *job = new ReadPasswordJob(service);
                job->setKey(key);
                return job;
            });
        },
        [=, &floors](benchmark::State &state) {
            const QString alias = aliasOf(service, key);
            for (auto _ : state) {
                const bool goOn = timeIteration(state, "the Java read failed", [&] {
                    const auto settings = serviceSettings(service);
                    if (!settings->contains(dataKey(key)))
                        return false;
                    const QByteArray plaintext = floors.read(alias, settings->value(dataKey(key)).toByteArray());
                    const QString mode = settings->value(typeKey(key)).toString();
                    return plaintext.size() == size && !mode.isEmpty();
                });
                if (!goOn)
                    break;
            }
        },
        keyStoreSettings);
}

void registerWrite(const JavaFloors &floors, const std::string &row, const QString &service, double goal)
{
    const QString key = QStringLiteral("entry");
    const QByteArray data = payload(writePayloadSize);
    registerComparison(
        {row, "Java load, containsAlias, getEntry, init, encrypt + the same QSettings writes and sync()", goal},
        [=](benchmark::State &state) { timeJobs(state, [&] { return writeJob(service, key, data); }); },
        [=, &floors](benchmark::State &state) {
            const QString alias = aliasOf(service, key);
            for (auto _ : state) {
                if (!timeIteration(state, "the Java write failed",
                                   [&] { return storeInSettings(service, key, floors.write(alias, data)); }))
                    break;
            }
        },
        keyStoreSettings);
}

// Every iteration writes a new alias, removed again outside the measurement so the key store
// stays as large as it was.
void registerFirstWrite(const JavaFloors &floors)
{
    const QString service = QStringLiteral("first");
    const QByteArray data = payload(writePayloadSize);
    const auto nextKey = [] {
        static int written = 0;
        return QStringLiteral("entry-%1").arg(++written);
    };
    const auto removeEntry = [&floors, service](const QString &key) {
        return floors.deleteEntry(aliasOf(service, key)) && removeFromSettings(service, key);
    };
    registerComparison(
        {"first write", "Java load, containsAlias, the same key-pair generation, getEntry, init, encrypt "
                        "+ the same QSettings writes and sync()", 0},
        [=](benchmark::State &state) {
            for (auto _ : state) {
                const QString key = nextKey();
                const std::optional<double> seconds = runToCompletion(writeJob(service, key, data));
                if (!seconds || !removeEntry(key)) {
                    state.SkipWithError("the first write failed");
                    break;
                }
                state.SetIterationTime(*seconds);
            }
        },
        [=, &floors](benchmark::State &state) {
            for (auto _ : state) {
                const QString key = nextKey();
                const bool goOn = timeIteration(state, "the Java first write failed", [&] {
                    return storeInSettings(service, key, floors.firstWrite(aliasOf(service, key), data));
                });
                if (!goOn || !removeEntry(key))
                    break;
            }
        },
        [](benchmark::internal::Benchmark *benchmark) {
            // Each iteration generates an RSA key pair; a few give a stable median.
            manuallyTimed(benchmark);
            benchmark->Iterations(2);
        });
}

// The key store's file of one entry, put back after each delete outside the measurement.
class DeletedEntry
{
public:
    DeletedEntry(QString service, QString key, QString keyStoreDirectory)
        : service(std::move(service)), key(std::move(key)), keyStore(std::move(keyStoreDirectory))
    {
    }

    // Writes the entry and keeps a copy of the file that the key store made for it.
    bool prepare()
    {
        const QSet<QString> before = entryFiles();
        if (!writeEntry(service, key, payload(writePayloadSize)))
            return false;
        QSet<QString> added = entryFiles();
        added.subtract(before);
        if (added.size() != 1)
            return false;
        fileName = keyStore.filePath(*added.cbegin());
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        fileContent = file.readAll();
        const auto settings = serviceSettings(service);
        storedType = settings->value(typeKey(key)).toString();
        storedData = settings->value(dataKey(key)).toByteArray();
        return !storedData.isEmpty();
    }

    bool restore() const
    {
        QFile file(fileName);
        if (!file.exists()) {
            if (!file.open(QIODevice::WriteOnly) || file.write(fileContent) != fileContent.size())
                return false;
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        const auto settings = serviceSettings(service);
        settings->setValue(typeKey(key), storedType);
        settings->setValue(dataKey(key), storedData);
        settings->sync();
        return settings->status() == QSettings::NoError;
    }

    const QString service;
    const QString key;

private:
    QSet<QString> entryFiles() const
    {
        const QStringList names = keyStore.entryList(QDir::Files);
        return QSet<QString>(names.cbegin(), names.cend());
    }

    const QDir keyStore;
    QString fileName;
    QByteArray fileContent;
    QString storedType;
    QByteArray storedData;
};

bool registerDelete(const BenchmarkEnvironment &environment)
{
    auto entry = std::make_shared<DeletedEntry>(QStringLiteral("delete"), QStringLiteral("entry"),
                                                environment.keyStoreDirectory());
    if (!entry->prepare()) {
        qCritical("cannot prepare the entry of the delete benchmark");
        return false;
    }
    const JavaFloors &floors = environment.floors();
    registerComparison(
        {"delete job", "Java load, deleteEntry + the same QSettings removes and sync()", 1.25},
        [entry](benchmark::State &state) {
            for (auto _ : state) {
                if (!entry->restore()) {
                    state.SkipWithError("cannot restore the entry");
                    break;
                }
                auto *job = new DeletePasswordJob(entry->service);
                job->setKey(entry->key);
                const std::optional<double> seconds = runToCompletion(job);
                if (!seconds) {
                    state.SkipWithError("the delete job failed");
                    break;
                }
                state.SetIterationTime(*seconds);
            }
        },
        [entry, &floors](benchmark::State &state) {
            const QString alias = aliasOf(entry->service, entry->key);
            for (auto _ : state) {
                if (!entry->restore()) {
                    state.SkipWithError("cannot restore the entry");
                    break;
                }
                if (!timeIteration(state, "the Java delete failed", [&] {
                        return floors.deleteEntry(alias) && removeFromSettings(entry->service, entry->key);
                    }))
                    break;
            }
        },
        keyStoreSettings);
    return true;
}

// The cost of the hand-over to the key store thread and back: the same job in both modes.
void registerBackgroundCost(const std::string &row, const std::function<Job *()> &makeJob)
{
    const auto inMode = [makeJob](bool inBackground) {
        return [makeJob, inBackground](benchmark::State &state) {
            timeJobs(state, [&] {
                Job *job = makeJob();
                job->setKeyStoreInBackground(inBackground);
                return job;
            });
        };
    };
    registerComparison({row + ", key store in the background", "the same job with its key store work on its thread", 1.10},
                       inMode(true), inMode(false), keyStoreSettings);
}

// A thread that runs one piece of work at a time and sleeps in between, as the key store thread
// does: the least that a hand-over of work to another thread needs.
class SleepingWorker
{
public:
    SleepingWorker() : thread([this] { run(); }) {}
    ~SleepingWorker()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        workAdded.notify_one();
        thread.join();
    }

    void submit(std::function<void()> work)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            pending = std::move(work);
        }
        workAdded.notify_one();
    }

private:
    void run()
    {
        countThisThread();
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> lock(mutex);
                workAdded.wait(lock, [this] { return stopping || pending; });
                if (stopping)
                    return;
                work = std::move(pending);
                pending = nullptr;
            }
            work();
        }
    }

    std::mutex mutex;
    std::condition_variable workAdded;
    std::function<void()> pending;
    bool stopping = false;
    std::thread thread;
};

// Work of always the same instructions that takes about as long here as a read's key store work,
// 0.7 ms: a thread that waits that long for it sleeps deeper than one that waits for a no-op.
void readLikeWork()
{
    std::uint64_t value = 1;
    for (int i = 0; i < 650000; ++i)
        value = value * 6364136223846793005u + 1442695040888963407u;
    benchmark::DoNotOptimize(value);
}

// What the background mode cannot do without: work handed to a sleeping thread, and its
// continuation posted back to the waiting event loop, against the same work and continuation on
// the loop's own thread. The row's median less its floor's is the least that the background mode
// costs over the default mode.
void registerHandOver(const std::string &work, const std::function<void()> &doWork, int countIterations)
{
    Comparison comparison{"hand-over of " + work + " to a sleeping thread and back through the event loop",
                          "the same work and continuation on the event loop's own thread", 0};
    comparison.countIterations = countIterations;
    registerComparison(
        comparison,
        [doWork](benchmark::State &state) {
            SleepingWorker worker;
            for (auto _ : state) {
                QEventLoop loop;
                const auto begin = std::chrono::steady_clock::now();
                worker.submit([&loop, &doWork] {
                    doWork();
                    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
                });
                loop.exec();
                state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            }
        },
        [doWork](benchmark::State &state) {
            for (auto _ : state) {
                QEventLoop loop;
                const auto begin = std::chrono::steady_clock::now();
                doWork();
                QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
                loop.exec();
                state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            }
        },
        [](benchmark::internal::Benchmark *benchmark) {
            benchmark->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);
        });
}

// The longest time between two ticks of a 1 ms timer on this thread, from start() on.
class TickGaps
{
public:
    TickGaps()
    {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        lastTick = Clock::now();
        ticker.start();
    }
    double longestSeconds()
    {
        tick();
        return std::chrono::duration<double>(longest).count();
    }

private:
    using Clock = std::chrono::steady_clock;
    void tick()
    {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    }
    QTimer ticker;
    Clock::time_point lastTick;
    Clock::duration longest{};
};

// The longest gap of the jobs' thread's event loop while a first write, a write and a read of a
// new entry run; negative when a job fails.
double longestTimerGap(const QString &service, const QString &key, bool inBackground, QSettings *settings)
{
    QList<Job *> jobs = {writeJob(service, key, payload(writePayloadSize)),
                         writeJob(service, key, payload(writePayloadSize / 2))};
    auto *read = new ReadPasswordJob(service);
    read->setKey(key);
    jobs.append(read);
    for (Job *job : jobs) {
        job->setKeyStoreInBackground(inBackground);
        job->setSettings(settings);
    }
    TickGaps gaps;
    gaps.start();
    const bool succeeded = runToCompletion(jobs).has_value();
    const double longest = gaps.longestSeconds();
    return succeeded ? longest : -1;
}

// What the machine alone costs the timer: the same loop without jobs, for about as long.
void idleLoopGaps(benchmark::State &state)
{
    for (auto _ : state) {
        TickGaps gaps;
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        gaps.start();
        loop.exec();
        state.SetIterationTime(gaps.longestSeconds());
    }
}

// settings null: the service's own settings, as a job opens them.
// Against the same jobs with the key store work on their thread, or with idleFloor against an
// idle event loop.
void registerEventLoopStall(const JavaFloors &floors, const std::string &settingsName,
                            const std::shared_ptr<QSettings> &settings, bool idleFloor)
{
    const QString service = QStringLiteral("stall");
    const auto removeEntry = [&floors, service, settings](const QString &key) {
        if (!floors.deleteEntry(aliasOf(service, key)))
            return false;
        if (!settings)
            return removeFromSettings(service, key);
        settings->remove(key);
        settings->sync();
        return settings->status() == QSettings::NoError;
    };
    const auto inMode = [removeEntry, service, settings](bool inBackground) {
        return [removeEntry, service, settings, inBackground](benchmark::State &state) {
            static int entries = 0;
            for (auto _ : state) {
                const QString key = QStringLiteral("entry-%1").arg(++entries);
                const double gap = longestTimerGap(service, key, inBackground, settings.get());
                // Removed outside the measurement, so the key store stays as large as it was.
                if (gap < 0 || !removeEntry(key)) {
                    state.SkipWithError("a job of the stall measurement failed");
                    break;
                }
                state.SetIterationTime(gap);
            }
        };
    };
    Comparison comparison{"longest event-loop gap: first write, write and read, " + settingsName
                              + ", key store in the background" + (idleFloor ? " (against the machine)" : ""),
                          idleFloor ? "a 200 ms idle event loop" : "the same with the key store work on the jobs' thread",
                          0};
    comparison.limitSeconds = 5e-3;
    const BenchmarkFunction floor = idleFloor ? BenchmarkFunction(idleLoopGaps) : BenchmarkFunction(inMode(false));
    registerComparison(comparison, inMode(true), floor, [](benchmark::internal::Benchmark *benchmark) {
        // Each iteration generates an RSA key pair.
        manuallyTimed(benchmark);
        benchmark->Iterations(1);
    });
}

// A settings file in memory, where sync() waits for no disk: what is left of the stall is the
// library's own work on the jobs' thread.
std::shared_ptr<QSettings> settingsInMemory()
{
    static QTemporaryDir directory(QStringLiteral("/dev/shm/pantrelle-bench-XXXXXX"));
    if (!directory.isValid())
        return nullptr;
    return std::make_shared<QSettings>(directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

// The service's settings hold count entries: the one written and count - 1 others.
bool prepareGrowth(const QString &service, int count)
{
    {
        const auto settings = serviceSettings(service);
        const QByteArray otherData = payload(256);
        for (int i = 1; i < count; ++i) {
            const QString key = QStringLiteral("other-%1").arg(i);
            settings->setValue(typeKey(key), JobPrivate::modeToString(JobPrivate::Binary));
            settings->setValue(dataKey(key), otherData);
        }
    }
    return prepareEntry(service, QStringLiteral("entry"), payload(writePayloadSize));
}

}

bool registerKeyStoreBenchmarks(const BenchmarkEnvironment &environment)
{
    const JavaFloors &floors = environment.floors();
    for (int size : {16, 128, 245}) {
        if (!prepareEntry(QStringLiteral("read"), QStringLiteral("payload-%1").arg(size), payload(size)))
            return false;
        registerRead(floors, size);
    }

    if (!prepareEntry(QStringLiteral("write"), QStringLiteral("entry"), payload(writePayloadSize)))
        return false;
    registerWrite(floors, "write job, key exists", QStringLiteral("write"), 1.25);
    registerFirstWrite(floors);
    if (!registerDelete(environment))
        return false;

    registerBackgroundCost("read job, 128 B", [] {
        auto *job = new ReadPasswordJob(QStringLiteral("read"));
        job->setKey(QStringLiteral("payload-128"));
        return job;
    });
    registerBackgroundCost("write job, key exists", [] {
        return writeJob(QStringLiteral("write"), QStringLiteral("entry"), payload(writePayloadSize));
    });
    registerHandOver("a no-op", [] {}, 1000);
    registerHandOver("0.7 ms of work", readLikeWork, 20);
    // QSettings::sync() waits for the disk on the jobs' thread in either mode.
    registerEventLoopStall(floors, "service settings", nullptr, false);
    const std::shared_ptr<QSettings> inMemory = settingsInMemory();
    if (!inMemory) {
        qCritical("cannot make a settings file in /dev/shm");
        return false;
    }
    registerEventLoopStall(floors, "settings in /dev/shm", inMemory, false);
    registerEventLoopStall(floors, "settings in /dev/shm", inMemory, true);

    for (int count : {10, 1000, 10000}) {
        const QString service = QStringLiteral("grow-%1").arg(count);
        if (!prepareGrowth(service, count))
            return false;
        registerWrite(floors, "write job, " + QLocale(QLocale::English).toString(count).toStdString()
                                  + " entries in the settings", service, 0);
    }
    return true;
}
