// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_BACKENDFIXTURE_H
#define PANTRELLE_TESTS_BACKENDFIXTURE_H

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A key store directory and a settings file of the test's own, made anew for every test function.
class BackendFixture
{
public:
    void init();
    void cleanup();

    QString path(const QString &name) const { return directory->filePath(name); }
    QSettings *settings() const { return ownSettings.get(); }
    // What a fresh reader finds in the settings file; empty while the file does not exist.
    QByteArray settingsFile() const;

    // A settings object whose sync() fails for lack of access, since its directory cannot be
    // created; it starts with the values of settings().
    QSettings *unwritableSettings();
    // A settings object that reports a format error from the start.
    QSettings *malformedSettings();

private:
    std::unique_ptr<QTemporaryDir> directory;
    std::unique_ptr<QSettings> ownSettings;
    std::unique_ptr<QSettings> brokenSettings;
};

#endif
