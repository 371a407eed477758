// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "benchmarkenvironment.h"

#include <pantrellehost/hostplatform.h>

#include <QtCore/QSettings>

BenchmarkEnvironment::BenchmarkEnvironment()
{
    // Jobs given no settings open the service's settings in the native format: here, below the
    // temporary directory, and so do the floors.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDirectory());
    PantrelleHost::setKeyStoreLocation(keyStoreDirectory());
    // These benchmarks time the host key store; the keyring's have a program of their own.
    qputenv("PANTRELLE_BACKEND", "host");
}

QString BenchmarkEnvironment::problem() const
{
    if (!directory.isValid())
        return QStringLiteral("cannot create a temporary directory: ") + directory.errorString();
    if (!javaFloors.isValid())
        return QStringLiteral("cannot load the Java floors from " PANTRELLE_BENCH_FLOORS_JAR);
    return QString();
}

QString BenchmarkEnvironment::settingsDirectory() const
{
    return directory.filePath(QStringLiteral("settings"));
}

QString BenchmarkEnvironment::keyStoreDirectory() const
{
    return directory.filePath(QStringLiteral("keystore"));
}

const JavaFloors &BenchmarkEnvironment::floors() const
{
    return javaFloors;
}

QByteArray payload(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 97 + 13) & 0xff);
    return data;
}

QString aliasOf(const QString &service, const QString &key)
{
    return service + QLatin1Char('/') + key;
}
