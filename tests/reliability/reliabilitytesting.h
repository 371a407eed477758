#ifndef PANTRELLE_TESTS_RELIABILITYTESTING_H
#define PANTRELLE_TESTS_RELIABILITYTESTING_H

#include <pantrelle/keychain.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

// What one job ended with, and how often it said so.
struct JobResult
{
    int finishedCount = 0;
    Pantrelle::Error error = Pantrelle::NoError;
    QString errorString;
    QByteArray data;
};

// Starts the job (auto-deletion off, owned by the caller) and waits for its finished(); then
// gives the event loop another turn, so that a second finished() would be counted too.
JobResult runJob(Pantrelle::Job *job, int timeoutMs = 120000);

JobResult writeEntry(QSettings *settings, const QString &service, const QString &key, const QByteArray &data,
                     bool binary = true);
JobResult readEntry(QSettings *settings, const QString &service, const QString &key);
JobResult deleteEntry(QSettings *settings, const QString &service, const QString &key);

// Loads KeyStore "AndroidKeyStore" afresh through JNI and fetches every entry it lists; false,
// with the reason, when loading, listing or any entry fails.
bool keyStoreLoadsWholly(QString *reason, int *entryCount = nullptr);

// The environment of a helper process that uses the key store in keyStoreDirectory.
QProcessEnvironment helperEnvironment(const QString &keyStoreDirectory);

// The lines a helper wrote so far, split into their space-separated fields; a line cut off by a
// kill is left in the buffer.
QList<QStringList> takeLines(QByteArray *buffer);

// Helper output carries keys and values as hex so that spaces and newlines in them survive.
QString toHex(const QByteArray &bytes);
QByteArray fromHex(const QString &hex);

#endif
