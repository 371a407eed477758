// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "privatekeyring.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVariant>

#include <csignal>

namespace {

constexpr int startMs = 10000;

const char busConfiguration[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

void endProcess(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        ::kill(pid_t(process->processId()), SIGCONT);
        process->kill();
        process->waitForFinished(startMs);
    }
    process.reset();
}

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                          QStringLiteral("/org/freedesktop/secrets"),
                                          QStringLiteral("org.freedesktop.Secret.Service"), method);
}

QDBusObjectPath defaultCollection(const QDBusConnection &connection)
{
    QDBusMessage message = serviceCall(QStringLiteral("ReadAlias"));
    message << QStringLiteral("default");
    const QDBusMessage reply = connection.call(message, QDBus::Block, startMs);
    return reply.arguments().isEmpty() ? QDBusObjectPath() : reply.arguments().first().value<QDBusObjectPath>();
}

} // namespace

PrivateKeyring::PrivateKeyring() = default;

PrivateKeyring::~PrivateKeyring()
{
    endProcess(m_keyring);
    if (m_bus) {
        m_bus->closeWriteChannel();
        m_bus->waitForFinished(startMs);
    }
    endProcess(m_bus);
}

bool PrivateKeyring::startBus()
{
    const QString configPath = m_directory.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)
        || config.write(QString::fromLatin1(busConfiguration).arg(m_directory.path()).toUtf8()) < 0) {
        m_errorString = QStringLiteral("cannot write %1").arg(configPath);
        return false;
    }
    config.close();
    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The bus lives as long as its input stays open, which the end of the test process closes
    // too: a test that crashes leaves no bus behind (the keyring daemon quits with its bus).
    m_bus->start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("dbus-daemon \"$@\" & daemon=$!; cat >/dev/null; kill $daemon; wait $daemon"),
                  QStringLiteral("sh"), QStringLiteral("--config-file=%1").arg(configPath), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    QDeadlineTimer deadline(startMs);
    while (!m_bus->canReadLine() && !deadline.hasExpired() && m_bus->waitForReadyRead(int(deadline.remainingTime())))
        ;
    m_busAddress = QString::fromUtf8(m_bus->readLine().trimmed());
    if (m_busAddress.isEmpty()) {
        m_errorString = QStringLiteral("dbus-daemon did not start: %1").arg(m_bus->errorString());
        return false;
    }
    return true;
}

bool PrivateKeyring::startKeyring(bool unlock)
{
    for (const char *folder : {"data", "runtime"}) {
        if (!QDir(m_directory.path()).mkpath(QString::fromLatin1(folder))) {
            m_errorString = QStringLiteral("cannot make %1").arg(QString::fromLatin1(folder));
            return false;
        }
    }
    QFile::setPermissions(m_directory.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_keyring = std::make_unique<QProcess>();
    m_keyring->setProcessEnvironment(environment());
    m_keyring->setStandardOutputFile(QProcess::nullDevice());
    m_keyring->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
    if (unlock)
        arguments << QStringLiteral("--unlock");
    m_keyring->start(QStringLiteral("gnome-keyring-daemon"), arguments);
    if (!m_keyring->waitForStarted(startMs)) {
        m_errorString = QStringLiteral("gnome-keyring-daemon did not start: %1").arg(m_keyring->errorString());
        return false;
    }
    // With --unlock the daemon reads the login keyring's password up to the end of its input.
    // QProcess writes only from an event loop or a wait; the daemon waits for the end of its input.
    if (unlock) {
        m_keyring->write(password().toUtf8());
        m_keyring->waitForBytesWritten(startMs);
    }
    m_keyring->closeWriteChannel();
    if (!waitForService(true)) {
        m_errorString = QStringLiteral("gnome-keyring-daemon did not come onto the bus");
        return false;
    }
    // The login keyring is there a moment after the name.
    QDeadlineTimer deadline(startMs);
    while (unlock && defaultCollection(connection()).path().size() <= 1 && !deadline.hasExpired())
        QThread::msleep(20);
    return true;
}

void PrivateKeyring::killKeyring()
{
    endProcess(m_keyring);
    waitForService(false);
}

void PrivateKeyring::pauseKeyring()
{
    ::kill(pid_t(m_keyring->processId()), SIGSTOP);
}

void PrivateKeyring::resumeKeyring()
{
    ::kill(pid_t(m_keyring->processId()), SIGCONT);
}

QString PrivateKeyring::password() const
{
    return QStringLiteral("pantrelle-test-login");
}

QDBusConnection PrivateKeyring::connection(const QString &name) const
{
    // Qt keeps connections by name process-wide: the address tells two fixtures' buses apart.
    return QDBusConnection::connectToBus(m_busAddress, QStringLiteral("%1 %2").arg(name, m_busAddress));
}

QProcessEnvironment PrivateKeyring::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    environment.insert(QStringLiteral("HOME"), m_directory.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_directory.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_directory.filePath(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

QStringList PrivateKeyring::secretToolAttributes(const QStringList &search, const QString &attribute) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    // secret-tool prints the attributes on its standard error.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("search"), QStringLiteral("--all")} + search);
    tool.closeWriteChannel();
    tool.waitForFinished(startMs);
    const QString prefix = QStringLiteral("attribute.%1 = ").arg(attribute);
    QStringList values;
    // The output holds the secrets too; Qt 5's fromUtf8() of a byte array would stop at a zero byte.
    const QByteArray output = tool.readAll();
    for (const QString &line : QString::fromUtf8(output.constData(), output.size()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            values.append(line.mid(prefix.size()));
    }
    values.sort();
    return values;
}

QByteArray PrivateKeyring::secretTool(const QStringList &arguments, const QByteArray &input) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForStarted(startMs))
        return QByteArray();
    if (!input.isEmpty()) {
        tool.write(input);
        tool.waitForBytesWritten(startMs);
    }
    tool.closeWriteChannel();
    if (!tool.waitForFinished(startMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QByteArray();
    QByteArray output = tool.readAllStandardOutput();
    // A null result means failure; an empty secret is an empty, non-null array.
    return output.isNull() ? QByteArray("") : output;
}

bool PrivateKeyring::lockDefaultCollection() const
{
    QDBusMessage message = serviceCall(QStringLiteral("Lock"));
    message << QVariant::fromValue(QList<QDBusObjectPath>{defaultCollection(connection())});
    return connection().call(message, QDBus::Block, startMs).type() == QDBusMessage::ReplyMessage;
}

bool PrivateKeyring::unlockDefaultCollection() const
{
    QDBusMessage open = serviceCall(QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = connection().call(open, QDBus::Block, startMs);
    if (opened.arguments().size() != 2)
        return false;
    const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();
    QDBusMessage unlock = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"));
    QDBusArgument secret;
    secret.beginStructure();
    secret << session << QByteArray() << password().toUtf8() << QStringLiteral("text/plain");
    secret.endStructure();
    unlock << QVariant::fromValue(defaultCollection(connection())) << QVariant::fromValue(secret);
    return connection().call(unlock, QDBus::Block, startMs).type() == QDBusMessage::ReplyMessage;
}

bool PrivateKeyring::markCapture(const QString &capturePath, const QByteArray &marker) const
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/pantrelle/test"),
                                                     QStringLiteral("org.pantrelle.Test"), QStringLiteral("Marker"));
    signal << QString::fromLatin1(marker);
    QDeadlineTimer deadline(startMs);
    while (!deadline.hasExpired()) {
        connection().send(signal);
        QThread::msleep(50);
        QFile capture(capturePath);
        if (capture.open(QIODevice::ReadOnly) && capture.readAll().contains(marker))
            return true;
    }
    return false;
}

bool PrivateKeyring::waitForService(bool present)
{
    QDeadlineTimer deadline(startMs);
    const QString service = QStringLiteral("org.freedesktop.secrets");
    while (!deadline.hasExpired()) {
        if (connection().interface()->isServiceRegistered(service).value() == present)
            return true;
        QThread::msleep(20);
    }
    return false;
}
