// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_PRIVATEKEYRING_H
#define PANTRELLE_TESTS_PRIVATEKEYRING_H

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtDBus/QDBusConnection>

#include <memory>

// A D-Bus session bus and a gnome-keyring-daemon of the test's own, in a temporary directory,
// so that no test touches the user's keyring. The bus activates nothing: a service that is not
// started here is not there, and the keyring finds no prompter to show its prompts. Both
// processes end with the fixture.
class PrivateKeyring
{
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring &) = delete;
    PrivateKeyring &operator=(const PrivateKeyring &) = delete;

    // Starts the bus; false with errorString() when it does not come up.
    bool startBus();
    // Starts the keyring daemon; with `unlock`, its login keyring (the default collection) is
    // made or opened with password() and unlocked. Returns once the service is on the bus.
    bool startKeyring(bool unlock = true);
    // SIGKILL, and waits until the daemon is gone.
    void killKeyring();
    // SIGSTOP and SIGCONT: a daemon that holds every call without answering.
    void pauseKeyring();
    void resumeKeyring();

    QString errorString() const { return m_errorString; }
    QString busAddress() const { return m_busAddress; }
    QString password() const;
    // A connection of the test process to this fixture's bus; one per name and fixture.
    QDBusConnection connection(const QString &name = QString()) const;
    // The environment for another client on the private bus.
    QProcessEnvironment environment() const;

    // Runs secret-tool on the private bus; its standard output, or a null array when it fails.
    QByteArray secretTool(const QStringList &arguments, const QByteArray &input = QByteArray()) const;
    // The values of one attribute of the items that `secret-tool search --all` finds, sorted.
    QStringList secretToolAttributes(const QStringList &search, const QString &attribute) const;
    // Locks the default collection through the service, and unlocks it with the password through
    // gnome-keyring's own interface, as a keyring manager does.
    bool lockDefaultCollection() const;
    bool unlockDefaultCollection() const;
    // Sends a signal that carries `marker` on the bus and waits until the capture file of a
    // dbus-monitor of the bus shows it: what was sent before is in the capture.
    bool markCapture(const QString &capturePath, const QByteArray &marker) const;

private:
    bool waitForService(bool present);

    QTemporaryDir m_directory;
    QString m_busAddress;
    QString m_errorString;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
};

#endif
