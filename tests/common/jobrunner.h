// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_JOBRUNNER_H
#define PANTRELLE_TESTS_JOBRUNNER_H

#include <pantrelle/keychain.h>

#include <QByteArray>
#include <QString>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

// What one job ended with, and how often it said so.
struct JobResult
{
    Pantrelle::Error error = Pantrelle::NoError;
    QString errorString;
    QByteArray data; // what a read job read
    QString text;    // the same, as text
    bool binary = false; // what a read job found: written as binary data
    int finishedCount = 0;
};

// Starts job (owned by the caller, auto-deletion off) and waits for its finished(); then gives
// the event loop another turn, so that a second finished() would be counted too. A job that never
// finishes ends with an error of its own, so that no caller takes it for a success.
JobResult runJob(Pantrelle::Job *job);

// Each runs one job with auto-deletion off, on settings (null: the service's own settings).
JobResult writeEntry(QSettings *settings, const QString &service, const QString &key, const QByteArray &data);
JobResult writeTextEntry(QSettings *settings, const QString &service, const QString &key, const QString &text);
JobResult readEntry(QSettings *settings, const QString &service, const QString &key);
JobResult deleteEntry(QSettings *settings, const QString &service, const QString &key);

#endif
