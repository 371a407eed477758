// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_KEYCHAIN_H
#define PANTRELLE_KEYCHAIN_H

#include "pantrelle_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

namespace Pantrelle {

// Applications compare these numbers, so they never change.
enum Error {
    NoError = 0,
    EntryNotFound = 1,
    AccessError = 4,
    OperationFailed = 7
};

class JobPrivate;
class ReadPasswordJobPrivate;
class WritePasswordJobPrivate;
class DeletePasswordJobPrivate;
class ListPasswordsJobPrivate;
class DeleteAllPasswordsJobPrivate;
class JobExecutor;

// A one-shot request about one entry. A job may live in any thread that runs a Qt event loop, and
// jobs of several threads may be started at once: the jobs of the process still run one at a time,
// in the order in which their starts reached the queue, and each runs on its own thread and emits
// finished() there. A job whose thread ends before its turn never runs and never emits finished().
// finished() reaches receivers in other threads through queued connections.
class PANTRELLE_EXPORT Job : public QObject
{
    Q_OBJECT
public:
    ~Job() override;

    QString service() const;

    QString key() const;
    void setKey(const QString &key);

    // Not owned; reads as null once the application destroys it. The entry's values go under its
    // key in whatever group the settings have open; the service is no part of that key, so two
    // services that share settings (and group) share the values of equal keys, and the later
    // write replaces the earlier one's secret. Give each service a file or group of its own.
    QSettings *settings() const;
    void setSettings(QSettings *settings);

    bool autoDelete() const;
    void setAutoDelete(bool autoDelete);

    bool insecureFallback() const;
    void setInsecureFallback(bool insecureFallback);

    Error error() const;
    QString errorString() const;

    // Only posts the start, from any thread: the job runs later from its own thread's event loop,
    // one job of the process at a time.
    void start();

Q_SIGNALS:
    void finished(Pantrelle::Job *job);

protected:
    explicit Job(JobPrivate *d, QObject *parent = nullptr);

    Q_INVOKABLE void doStart();

    void setError(Error error);
    void setErrorString(const QString &errorString);

    void scheduledStart();

    // A handler of finished() may delete the job; with autoDelete on the job deletes itself
    // only after every directly connected handler has run.
    void emitFinished();
    void emitFinishedWithError(Error error, const QString &errorString);

    // Protected so that the request classes reach their state.
    JobPrivate *const d;

private:
    friend class JobPrivate;
    friend class ReadPasswordJobPrivate;
    friend class WritePasswordJobPrivate;
    friend class DeletePasswordJobPrivate;
    friend class ListPasswordsJobPrivate;
    friend class DeleteAllPasswordsJobPrivate;
    friend class JobExecutor;
};

class PANTRELLE_EXPORT ReadPasswordJob : public Job
{
    Q_OBJECT
public:
    explicit ReadPasswordJob(const QString &service, QObject *parent = nullptr);
    ~ReadPasswordJob() override;

    // The data as UTF-8 text, up to the first zero byte under either Qt major; null for null data.
    QString textData() const;
    QByteArray binaryData() const;
};

class PANTRELLE_EXPORT WritePasswordJob : public Job
{
    Q_OBJECT
public:
    explicit WritePasswordJob(const QString &service, QObject *parent = nullptr);
    ~WritePasswordJob() override;

    void setTextData(const QString &data);
    void setBinaryData(const QByteArray &data);

    // Off by default: data that fits in one RSA block (245 bytes with the key store's 2048-bit
    // keys) is stored as that one block, the form every release reads, but whose only check is
    // its padding, so that about one damaged payload in 120,000 reads back as garbage. On: such
    // data is stored as an envelope too, like longer data, whose AES-GCM tag reveals every damaged
    // or swapped payload; releases that know no envelopes cannot read it. Reads take both forms
    // whatever this says. Read when the job runs.
    bool envelopeForSmallData() const;
    void setEnvelopeForSmallData(bool envelope);
};

class PANTRELLE_EXPORT DeletePasswordJob : public Job
{
    Q_OBJECT
public:
    explicit DeletePasswordJob(const QString &service, QObject *parent = nullptr);
    ~DeletePasswordJob() override;
};

// Finds the keys of the service's entries in its settings (those of settings(), or else the
// service's own); the job's key plays no part. An entry is complete when the key store holds its
// key pair and the settings its data; keys() gives only those. A write that failed after making the
// key pair, or a key store that lost its pairs, leaves half an entry, which the two other lists
// report so that a DeletePasswordJob can remove it. Fails with AccessError when the key store
// cannot be opened or listed or the settings cannot be read.
class PANTRELLE_EXPORT ListPasswordsJob : public Job
{
    Q_OBJECT
public:
    explicit ListPasswordsJob(const QString &service, QObject *parent = nullptr);
    ~ListPasswordsJob() override;

    // The keys of the complete entries, spelt as they were written, sorted.
    QStringList keys() const;
    // Keys whose key pair exists but whose data these settings do not hold: a failed write, an
    // entry kept in other settings, or one of a service whose name continues with "/".
    QStringList keyPairsWithoutData() const;
    // Settings keys (as the settings give them: repeated, leading and trailing slashes folded)
    // whose data has no key pair of the service, so that no read can decrypt it. In settings that
    // several services share, the other services' entries are among them.
    QStringList dataWithoutKeyPair() const;
};

// Deletes every complete entry of the service (as ListPasswordsJob finds them) as DeletePasswordJob
// does, with one save of the settings for all of them, and, in the service's own settings, data
// without a key pair as well; key pairs without data are left alone, since they may belong to an
// entry in other settings. It goes on past a key pair the key store fails to delete, puts that
// entry's values back so that it stays readable and listed, and reports the failure.
class PANTRELLE_EXPORT DeleteAllPasswordsJob : public Job
{
    Q_OBJECT
public:
    explicit DeleteAllPasswordsJob(const QString &service, QObject *parent = nullptr);
    ~DeleteAllPasswordsJob() override;
};

PANTRELLE_EXPORT bool isAvailable();

} // namespace Pantrelle

#endif
