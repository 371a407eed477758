// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_PLAINTEXTSTORE_P_H
#define PANTRELLE_PLAINTEXTSTORE_P_H

#include "job_p.h"

#include <pantrelle/keychain.h>
#include <pantrelle/pantrelle_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

namespace Pantrelle {

// Keeps an entry's already encrypted payload under key + "/data" and its data mode under
// key + "/type", and remembers the outcome of the last operation that reports one.
class PANTRELLE_EXPORT PlainTextStore
{
public:
    // Without settings of its own the store opens the service's settings and owns them.
    PlainTextStore(const QString &service, QSettings *settings);
    ~PlainTextStore();

    PlainTextStore(const PlainTextStore &) = delete;
    PlainTextStore &operator=(const PlainTextStore &) = delete;

    bool contains(const QString &key) const;
    QVariant read(const QString &key);
    QByteArray readData(const QString &key);
    JobPrivate::Mode readMode(const QString &key);

    void write(const QString &key, const QByteArray &data, JobPrivate::Mode mode);
    void remove(const QString &key);

    void setError(Error error, const QString &errorString);
    Error error() const;
    QString errorString() const;

private:
    void reportStatus(const char *accessErrorMessage, const char *formatErrorMessage);

    std::unique_ptr<QSettings> ownedSettings;
    QSettings *const activeSettings;
    QString errorMessage;
    Error errorCode = NoError;
};

} // namespace Pantrelle

#endif
