#include "reliabilitytesting.h"

#include <QAndroidJniEnvironment>
#include <QAndroidJniObject>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>

namespace {

void configure(Pantrelle::Job *job, QSettings *settings, const QString &key)
{
    job->setAutoDelete(false);
    job->setKey(key);
    job->setSettings(settings);
}

// Takes a pending Java exception off the thread and describes it in one line.
bool takeJavaException(QString *reason, const char *call)
{
    QAndroidJniEnvironment env;
    if (!env->ExceptionCheck())
        return false;
    const QAndroidJniObject exception = QAndroidJniObject::fromLocalRef(env->ExceptionOccurred());
    env->ExceptionClear();
    *reason = QStringLiteral("%1 threw %2")
                  .arg(QLatin1String(call), exception.callObjectMethod<jstring>("toString").toString());
    return true;
}

} // namespace

JobResult runJob(Pantrelle::Job *job, int timeoutMs)
{
    JobResult result;
    QObject::connect(job, &Pantrelle::Job::finished, job, [&result](Pantrelle::Job *finished) {
        ++result.finishedCount;
        result.error = finished->error();
        result.errorString = finished->errorString();
        if (auto *read = qobject_cast<Pantrelle::ReadPasswordJob *>(finished))
            result.data = read->binaryData();
    });
    job->start();
    QElapsedTimer timer;
    timer.start();
    while (result.finishedCount == 0 && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // A second finished() would come from an event that is already posted.
    QCoreApplication::processEvents();
    QObject::disconnect(job, &Pantrelle::Job::finished, job, nullptr);
    return result;
}

JobResult writeEntry(QSettings *settings, const QString &service, const QString &key, const QByteArray &data,
                     bool binary)
{
    Pantrelle::WritePasswordJob job(service);
    configure(&job, settings, key);
    if (binary)
        job.setBinaryData(data);
    else
        job.setTextData(QString::fromUtf8(data));
    return runJob(&job);
}

JobResult readEntry(QSettings *settings, const QString &service, const QString &key)
{
    Pantrelle::ReadPasswordJob job(service);
    configure(&job, settings, key);
    return runJob(&job);
}

JobResult deleteEntry(QSettings *settings, const QString &service, const QString &key)
{
    Pantrelle::DeletePasswordJob job(service);
    configure(&job, settings, key);
    return runJob(&job);
}

bool keyStoreLoadsWholly(QString *reason, int *entryCount)
{
    const QAndroidJniObject keyStore = QAndroidJniObject::callStaticObjectMethod(
        "java/security/KeyStore", "getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
        QAndroidJniObject::fromString(QStringLiteral("AndroidKeyStore")).object());
    if (takeJavaException(reason, "KeyStore.getInstance"))
        return false;
    keyStore.callMethod<void>("load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", static_cast<jobject>(nullptr));
    if (takeJavaException(reason, "KeyStore.load"))
        return false;
    const QAndroidJniObject aliases = keyStore.callObjectMethod("aliases", "()Ljava/util/Enumeration;");
    if (takeJavaException(reason, "KeyStore.aliases"))
        return false;
    int count = 0;
    for (;;) {
        const bool more = aliases.callMethod<jboolean>("hasMoreElements");
        if (takeJavaException(reason, "Enumeration.hasMoreElements"))
            return false;
        if (!more)
            break;
        const QAndroidJniObject alias = aliases.callObjectMethod("nextElement", "()Ljava/lang/Object;");
        if (takeJavaException(reason, "Enumeration.nextElement"))
            return false;
        const QAndroidJniObject entry = keyStore.callObjectMethod(
            "getEntry", "(Ljava/lang/String;Ljava/security/KeyStore$ProtectionParameter;)Ljava/security/KeyStore$Entry;",
            alias.object(), static_cast<jobject>(nullptr));
        if (takeJavaException(reason, "KeyStore.getEntry"))
            return false;
        if (!entry.isValid()) {
            *reason = QStringLiteral("the listed alias %1 has no entry").arg(alias.toString());
            return false;
        }
        ++count;
    }
    if (entryCount)
        *entryCount = count;
    return true;
}

QProcessEnvironment helperEnvironment(const QString &keyStoreDirectory)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PANTRELLE_HOST_KEYSTORE"), keyStoreDirectory);
    return environment;
}

QList<QStringList> takeLines(QByteArray *buffer)
{
    QList<QStringList> lines;
    int end;
    while ((end = buffer->indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(buffer->left(end));
        buffer->remove(0, end + 1);
        lines.append(line.split(QLatin1Char(' ')));
    }
    return lines;
}

QString toHex(const QByteArray &bytes)
{
    // "-" stands for empty, so that an empty value still takes one field.
    return bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes.toHex());
}

QByteArray fromHex(const QString &hex)
{
    return hex == QLatin1String("-") ? QByteArray("") : QByteArray::fromHex(hex.toLatin1());
}
