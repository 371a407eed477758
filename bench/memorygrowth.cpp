// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "memorygrowth.h"

#include "timedjobs.h"

#include <pantrellehost/hostplatform.h>

#include <QtCore/QFile>
#include <QtCore/QList>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int jobsPerBatch = 100;
constexpr int warmUpJobs = 1000;

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

bool runJobs(int first, int count, const std::function<Pantrelle::Job *(int)> &makeJob)
{
    for (int batchStart = first; batchStart < first + count; batchStart += jobsPerBatch) {
        QList<Pantrelle::Job *> batch;
        for (int i = batchStart; i < qMin(batchStart + jobsPerBatch, first + count); ++i)
            batch.append(makeJob(i));
        if (!runToCompletion(batch))
            return false;
    }
    return true;
}

}

MemoryGrowth measureMemoryGrowth(int jobCount, const std::function<Pantrelle::Job *(int index)> &makeJob)
{
    MemoryGrowth growth;
    growth.jobCount = jobCount;
    if (!runJobs(0, warmUpJobs, makeJob))
        return growth;
    growth.peakKilobytesBefore = peakKilobytes();
    growth.residentKilobytesBefore = residentKilobytes();
    growth.globalReferencesBefore = PantrelleHost::globalReferenceCount();
    growth.jobsSucceeded = runJobs(warmUpJobs, jobCount, makeJob);
    growth.peakKilobytesAfter = peakKilobytes();
    growth.residentKilobytesAfter = residentKilobytes();
    growth.globalReferencesAfter = PantrelleHost::globalReferenceCount();
    return growth;
}
