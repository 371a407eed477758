// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Helper program of the full-disk test: runs one job on a settings file under a file size limit
// and reports how it ended on standard output, as "<code> <message as hex>".
//
//   fulldiskworker SETTINGS LIMIT write KEY SIZE   writes SIZE bytes (fullDiskValue) under KEY
//   fulldiskworker SETTINGS LIMIT delete KEY       deletes KEY
//
// LIMIT is the largest file in bytes that the process may write (RLIMIT_FSIZE), 0 for none. The
// key store is the one named by PANTRELLE_HOST_KEYSTORE.
#include "fulldiskentries.h"
#include "helperprocess.h"

#include <jobrunner.h>

#include <QCoreApplication>
#include <QSettings>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: fulldiskworker SETTINGS LIMIT write|delete KEY [SIZE]\n");
        return 2;
    }
    const QString service = QString::fromLatin1(fullDiskService);
    QSettings settings(arguments.at(1), QSettings::IniFormat);
    const QString key = arguments.at(4);

    // The VM writes files of its own when it starts, so it starts before the limit applies.
    readEntry(&settings, service, key);
    const rlim_t limit = arguments.at(2).toULongLong();
    if (limit > 0) {
        // A write beyond the limit then fails with EFBIG, as one on a full disk with ENOSPC,
        // instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }

    const JobResult result = arguments.at(3) == QLatin1String("write")
        ? writeEntry(&settings, service, key, fullDiskValue(key, arguments.value(5).toInt()))
        : deleteEntry(&settings, service, key);
    if (result.finishedCount != 1)
        return 3;
    std::printf("%d %s\n", int(result.error), qPrintable(toHex(result.errorString.toUtf8())));
    return 0;
}
