// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backendfixture.h"

#include <javacalls.h>
#include <keystoremodes.h>

#include <pantrellehost/hostplatform.h>

#include <QFile>

void BackendFixture::init()
{
    applyKeyStoreMode();
    directory = std::make_unique<QTemporaryDir>();
    PantrelleHost::setKeyStoreLocation(path(QStringLiteral("keystore")));
    ownSettings = std::make_unique<QSettings>(path(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

void BackendFixture::cleanup()
{
    // A check that failed halfway may leave a Java exception, which must not reach the next test.
    JavaCalls::describeAndClearException();
    PantrelleHost::resetFaults();
    brokenSettings.reset();
    ownSettings.reset();
    directory.reset();
}

QByteArray BackendFixture::settingsFile() const
{
    ownSettings->sync();
    QFile file(ownSettings->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSettings *BackendFixture::unwritableSettings()
{
    QFile blocker(path(QStringLiteral("blocker")));
    blocker.open(QIODevice::WriteOnly);
    brokenSettings = std::make_unique<QSettings>(path(QStringLiteral("blocker/settings.ini")), QSettings::IniFormat);
    // It holds what the test's own settings hold, so that removing an entry has something to save.
    for (const QString &key : ownSettings->allKeys())
        brokenSettings->setValue(key, ownSettings->value(key));
    return brokenSettings.get();
}

QSettings *BackendFixture::malformedSettings()
{
    QFile file(path(QStringLiteral("malformed.ini")));
    file.open(QIODevice::WriteOnly);
    file.write("[unclosed section\nkey=value\n");
    file.close();
    brokenSettings = std::make_unique<QSettings>(file.fileName(), QSettings::IniFormat);
    return brokenSettings.get();
}
