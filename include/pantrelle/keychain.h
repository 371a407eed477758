#ifndef PANTRELLE_KEYCHAIN_H
#define PANTRELLE_KEYCHAIN_H

#include "pantrelle_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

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
class JobExecutor;

class PANTRELLE_EXPORT Job : public QObject
{
    Q_OBJECT
public:
    ~Job() override;

    QString service() const;

    QString key() const;
    void setKey(const QString &key);

    // Not owned; reads as null once the application destroys it.
    QSettings *settings() const;
    void setSettings(QSettings *settings);

    bool autoDelete() const;
    void setAutoDelete(bool autoDelete);

    bool insecureFallback() const;
    void setInsecureFallback(bool insecureFallback);

    Error error() const;
    QString errorString() const;

    // Only posts the start: the job runs later from the event loop, one job of the process at a time.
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
};

class PANTRELLE_EXPORT DeletePasswordJob : public Job
{
    Q_OBJECT
public:
    explicit DeletePasswordJob(const QString &service, QObject *parent = nullptr);
    ~DeletePasswordJob() override;
};

PANTRELLE_EXPORT bool isAvailable();

} // namespace Pantrelle

#endif
