// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <pantrellehost/testdevice.h>

#include <pantrellehost/hostplatform.h>

#include "testkit/devicestate_p.h"
#include "testkit/faultinjection_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <atomic>

namespace PantrelleHost {

namespace {

const char memoryLocation[] = ":memory:";

// Devices of any thread count; jobs of any thread ask.
std::atomic<int> activeDevices{0};

// Points the settings that jobs open for a service (user scope, both file formats) at directory.
void setSettingsPath(const QString &directory)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, directory);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory);
}

}

class TestDevicePrivate
{
public:
    QTemporaryDir root;
    QString previousKeyStoreLocation;
    QString keyStoreLocation;
    std::vector<int> ruleIds;

    QString settingsDirectory() const { return root.filePath(QStringLiteral("settings")); }
    // Below a regular file no directory can be made, whoever the user is, root included.
    QString unwritableSettingsDirectory() const { return root.filePath(QStringLiteral("not-a-directory/settings")); }

    void removeRules()
    {
        for (int id : ruleIds)
            Internal::removeInjectionRule(id);
        ruleIds.clear();
    }
};

TestDevice::TestDevice(KeyStore keyStore)
    : d(new TestDevicePrivate)
{
    d->previousKeyStoreLocation = PantrelleHost::keyStoreLocation();
    d->keyStoreLocation = keyStore == KeyStore::InMemory ? QString::fromLatin1(memoryLocation)
                                                          : d->root.filePath(QStringLiteral("keystore"));
    setKeyStoreLocation(d->keyStoreLocation);
    resetFaults();
    wipeKeyStore();
    QFile blocker(d->root.filePath(QStringLiteral("not-a-directory")));
    if (blocker.open(QIODevice::WriteOnly))
        blocker.close();
    QDir().mkpath(d->settingsDirectory());
    setSettingsPath(d->settingsDirectory());
    ++activeDevices;
}

TestDevice::~TestDevice()
{
    --activeDevices;
    reset();
    wipeKeyStore();
    setKeyStoreLocation(d->previousKeyStoreLocation);
    setSettingsPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString TestDevice::keyStoreLocation() const
{
    return d->keyStoreLocation;
}

QString TestDevice::settingsDirectory() const
{
    return d->settingsDirectory();
}

void TestDevice::setKeyStoreLocked(bool locked)
{
    setKeyStoreLoadFails(locked);
}

void TestDevice::setKeyGenerationFails(bool fails)
{
    PantrelleHost::setKeyGenerationFails(fails);
}

void TestDevice::removeScreenLock()
{
    Internal::removeSecureLockScreen();
}

void TestDevice::setApiLevel(int level)
{
    // The same range as the Java side's, which would refuse the level with an exception.
    if (level < 18 || level > 36)
        return;
    Internal::setApiLevel(level);
}

int TestDevice::apiLevel() const
{
    return Internal::apiLevel();
}

void TestDevice::authenticateUser(bool deviceCredential, bool strongBiometric)
{
    Internal::authenticateUser(deviceCredential, strongBiometric);
}

void TestDevice::answerNextConfirmation(ConfirmationAnswer answer)
{
    Internal::answerNextConfirmation(answer == ConfirmationAnswer::Confirm);
}

QString TestDevice::lastConfirmationTitle() const
{
    return Internal::lastConfirmationTitle();
}

QString TestDevice::lastConfirmationDescription() const
{
    return Internal::lastConfirmationDescription();
}

void TestDevice::advanceClock(int seconds)
{
    Internal::advanceClock(seconds);
}

void TestDevice::enrollBiometricsAnew()
{
    Internal::enrollBiometricsAnew();
}

void TestDevice::setDeviceLocked(bool locked)
{
    Internal::setDeviceLocked(locked);
}

void TestDevice::setStrongBoxAbsent(bool absent)
{
    Internal::setStrongBoxAbsent(absent);
}

void TestDevice::setKeyStoreHardware(KeyStoreHardware hardware)
{
    Internal::setTrustedEnvironment(hardware == KeyStoreHardware::TrustedEnvironment);
}

void TestDevice::setKeyStoreBusy(bool busy)
{
    Internal::setKeyStoreBusy(busy);
}

void TestDevice::restoreOnNewDevice()
{
    Internal::restoreOnNewDevice();
}

void TestDevice::setTooManyKeys(bool tooMany)
{
    Internal::setKeyLimitReached(tooMany);
}

void TestDevice::setSettingsWritable(bool writable)
{
    setSettingsPath(writable ? d->settingsDirectory() : d->unwritableSettingsDirectory());
}

void TestDevice::failNextJob(JobKind kind)
{
    // Each fault hits a Java call that only jobs of that kind make.
    switch (kind) {
    case JobKind::Read:
        // A read tries once more a decryption that a change of another process could have
        // spoilt, so the fault waits for both attempts.
        for (int attempt = 0; attempt < 2; ++attempt)
            d->ruleIds.push_back(Internal::addInjectionRule("getPrivateKey", "()Ljava/security/PrivateKey;",
                                                            Repeat::Once, nullptr, "java/lang/RuntimeException"));
        break;
    case JobKind::Write:
        d->ruleIds.push_back(Internal::addInjectionRule("getPublicKey", "()Ljava/security/PublicKey;", Repeat::Once,
                                                        nullptr, "java/lang/RuntimeException"));
        break;
    case JobKind::Delete:
        d->ruleIds.push_back(Internal::addInjectionRule("deleteEntry", "(Ljava/lang/String;)V", Repeat::Once,
                                                        nullptr, "java/security/KeyStoreException"));
        break;
    }
}

void TestDevice::reset()
{
    d->removeRules();
    resetFaults();
    Internal::resetDeviceState();
    Internal::resetKeyLimit();
    Internal::resetApiLevel();
    setSettingsWritable(true);
}

bool isTestDeviceActive()
{
    return activeDevices.load() > 0;
}

}
