// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_BENCHMARKENVIRONMENT_H
#define PANTRELLE_BENCH_BENCHMARKENVIRONMENT_H

#include "javafloors.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// The settings and key store of the benchmarks, in a temporary directory of their own that goes
// away with the run, and the Java floors. Made once, after the application object.
class BenchmarkEnvironment
{
public:
    BenchmarkEnvironment();

    // Empty when the environment is usable, else what is wrong.
    QString problem() const;

    QString settingsDirectory() const;
    QString keyStoreDirectory() const;
    const JavaFloors &floors() const;

private:
    QTemporaryDir directory;
    JavaFloors javaFloors;
};

// Data of size bytes that uses every byte value, so nothing depends on the data being text.
QByteArray payload(int size);

// The alias under which the library keeps the key pair of an entry.
QString aliasOf(const QString &service, const QString &key);

#endif
