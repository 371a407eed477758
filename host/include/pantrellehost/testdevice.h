// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_TESTDEVICE_H
#define PANTRELLEHOST_TESTDEVICE_H

#include "pantrellehost_export.h"

#include <QtCore/qstring.h>

#include <memory>

namespace PantrelleHost {

class TestDevicePrivate;

/**
 * @brief The device that an application's tests run Pantrelle's jobs on, on the host platform.
 *
 * For its lifetime a TestDevice gives the jobs a key store of their own, in memory or in a
 * temporary directory, and puts the settings that jobs open for their service (those without a
 * QSettings object of the application's) into a temporary directory of its own: nothing of the
 * user's key store or configuration is read or changed. Its switches then bring about what can
 * happen to an application on a phone, each with exactly the error code and message that the
 * same situation gives there:
 *
 * | Switch | What the jobs then report |
 * |---|---|
 * | setKeyStoreLocked(true) | every job that opens the key store: AccessError, "Could not open keystore" |
 * | setKeyGenerationFails(true) | the first write of an entry: OperationFailed, "Could not generate new private key" |
 * | removeScreenLock() | the keys are gone, the settings remain: a read of an entry written before: AccessError, "Could not retrieve private key from keystore"; a write makes a new key |
 * | setSettingsWritable(false) | a write: AccessError, "Could not store data in settings: access error"; the jobs' own settings then read as empty |
 * | failNextJob(Read) | the next read that reaches the key store: OperationFailed, "Could not create decryption cipher" |
 * | failNextJob(Write) | the next write that reaches the key store: OperationFailed, "Could not create encryption cipher" |
 * | failNextJob(Delete) | the next delete of an entry with a key pair: OperationFailed, "Could not remove private key from keystore", the entry kept |
 *
 * reset() turns every switch off and keeps the entries; the destructor also removes the key store
 * and settings of the scope and gives the jobs the user's again. Only one TestDevice should exist
 * at a time. Use it from the thread that runs the jobs; the switches take effect at the next job.
 * It fails in no way of its own: where the VM cannot start, the jobs report that themselves.
 */
class PANTRELLE_HOST_EXPORT TestDevice
{
public:
    enum class KeyStore { InMemory, TemporaryDirectory };
    enum class JobKind { Read, Write, Delete };

    explicit TestDevice(KeyStore keyStore = KeyStore::InMemory);
    ~TestDevice();

    /// The key store's directory, or ":memory:".
    QString keyStoreLocation() const;
    /// The directory of the settings that jobs open for their service, while they are writable.
    QString settingsDirectory() const;

    /// A locked or broken key store: it cannot be opened.
    void setKeyStoreLocked(bool locked);
    /// Key generation fails, as it does for example without a secure lock screen.
    void setKeyGenerationFails(bool fails);
    /// Removing the lock screen wipes the key store on API 18 to 22: every key pair is gone, the
    /// settings remain. There is no secure lock screen from then on, until reset().
    void removeScreenLock();
    /// The settings that jobs open for their service cannot be written (nor read) while false.
    void setSettingsWritable(bool writable);
    /// The next job of kind fails at the key store, once.
    void failNextJob(JobKind kind);
    /// Every switch off; the entries stay.
    void reset();

private:
    TestDevice(const TestDevice &) = delete;
    TestDevice &operator=(const TestDevice &) = delete;

    std::unique_ptr<TestDevicePrivate> d;
};

}

#endif
