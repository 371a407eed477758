// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_TESTDEVICE_H
#define PANTRELLEHOST_TESTDEVICE_H

#include "pantrellehost_export.h"

#include <QtCore/qstring.h>

#include <memory>

/**
 * @file testdevice.h
 * @brief The test kit: the device that an application's tests run Pantrelle's jobs on.
 *
 * Include it as `<pantrellehost/testdevice.h>` and link the test against the host platform
 * (CMake: Pantrelle::HostPlatform). It declares PantrelleHost::TestDevice.
 */

namespace PantrelleHost {

class TestDevicePrivate;

/**
 * @class TestDevice testdevice.h <pantrellehost/testdevice.h>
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
 * | removeScreenLock() | up to API 22 the keys are gone, the settings remain: a read of an entry written before: AccessError, "Could not retrieve private key from keystore"; a write makes a new key. From API 23 the RSA entries stay readable, and a protected entry bound to user authentication reads: KeyInvalidated, "The entry's key was invalidated by the key store; the entry must be deleted" |
 * | setSettingsWritable(false) | a write: AccessError, "Could not store data in settings: access error"; the jobs' own settings then read as empty |
 * | failNextJob(Read) | the next read that reaches the key store: OperationFailed, "Could not create decryption cipher" |
 * | failNextJob(Write) | the next write that reaches the key store: OperationFailed, "Could not create encryption cipher" |
 * | failNextJob(Delete) | the next delete of an entry with a key pair: OperationFailed, "Could not remove private key from keystore", the entry kept |
 * | setApiLevel(22) | a write that asks for protections: ProtectionUnavailable, "Protected entries need Android 6.0 (API 23) or later" |
 * | answerNextConfirmation(Cancel), or no answer | an AuthenticateUserJob: AccessDeniedByUser, "The user did not confirm the device credential" |
 * | removeScreenLock() before an AuthenticateUserJob | ProtectionUnavailable, "The device has no secure lock screen for the user to confirm" |
 * | advanceClock() past the validity, or no authenticateUser() | a read or write of an entry bound to user authentication: UserNotAuthenticated, "The entry's key needs the user to authenticate or the device to be unlocked" |
 * | setDeviceLocked(true) | the same for an entry that asks for an unlocked device (API 28 on) |
 * | enrollBiometricsAnew() | a read or write of an entry invalidated by enrolment: KeyInvalidated, "The entry's key was invalidated by the key store; the entry must be deleted" |
 * | setStrongBoxAbsent(true) | a write that asks for StrongBox succeeds in the trusted environment, and says so |
 * | setKeyStoreBusy(true) | a write of a protected entry: KeyStoreBusy, "The keystore is busy; try again later" |
 * | setTooManyKeys(true) | the first write of a protected entry: TooManyKeys, "The keystore holds too many keys for a new entry" |
 * | restoreOnNewDevice() | the settings remain, the keys are gone: a read of a protected entry: AccessError, "Could not retrieve the entry's key from keystore" |
 *
 * reset() turns every switch off and keeps the entries; the destructor also removes the key store
 * and settings of the scope and gives the jobs the user's again. Only one TestDevice should exist
 * at a time. Use it from the thread that runs the jobs; the switches take effect at the next job.
 * It fails in no way of its own: where the VM cannot start, the jobs report that themselves.
 */
class PANTRELLE_HOST_EXPORT TestDevice
{
public:
    /// Where the device keeps its key store.
    enum class KeyStore {
        /// In the process's memory only: nothing is written, nothing outlives the device.
        InMemory,
        /// In a temporary directory of the device's, removed with it; keyStoreLocation() names it,
        /// so that a test can look at the files or hand them to another process.
        TemporaryDirectory
    };
    /// The kind of job that failNextJob() makes fail.
    enum class JobKind {
        /// A ReadPasswordJob.
        Read,
        /// A WritePasswordJob.
        Write,
        /// A DeletePasswordJob.
        Delete
    };
    /// What the user does when the device asks them to confirm the device credential.
    enum class ConfirmationAnswer {
        /// Confirms it: the user has authenticated with the device credential from then on.
        Confirm,
        /// Backs out of it: nothing changes.
        Cancel
    };
    /// Where the key store says that keys made from now on live (StrongBox keys say StrongBox).
    enum class KeyStoreHardware {
        /// In software: the default, and the truth on the host.
        Software,
        /// In a trusted execution environment.
        TrustedEnvironment
    };

    /**
     * Gives the jobs an empty key store, kept as keyStore says, and settings of their own, with
     * every switch off. Faults injected before through hostplatform.h are removed too.
     */
    explicit TestDevice(KeyStore keyStore = KeyStore::InMemory);
    /**
     * Turns every switch off, removes the device's key store and settings, and gives the jobs back
     * the key store they had before and the user's settings. Jobs still running should have
     * finished first.
     */
    ~TestDevice();

    /// The key store's directory, or ":memory:".
    QString keyStoreLocation() const;
    /// The directory of the settings that jobs open for their service, while they are writable.
    QString settingsDirectory() const;

    /// A locked or broken key store: it cannot be opened.
    void setKeyStoreLocked(bool locked);
    /// Key generation fails, as it does for example without a secure lock screen.
    void setKeyGenerationFails(bool fails);
    /// The user removes the secure lock screen, with what that does at the apiLevel() played: up to
    /// API 22 every key is gone and the settings remain; from API 23 the keys bound to user
    /// authentication become permanently invalid. There is no secure lock screen from then on, so
    /// no key bound to authentication can be made, until reset().
    void removeScreenLock();

    /// The Android API level that the device plays from now on, 18 to 36: classes and members of
    /// later levels are missing, and the key store behaves as that level's does. A level outside
    /// that range is ignored. reset() returns to $PANTRELLE_HOST_API_LEVEL, or else 22.
    void setApiLevel(int level);
    /// The API level played.
    int apiLevel() const;
    /// The user authenticates now, with the device credential, a strong biometric or both: keys
    /// bound to user authentication work for their validity from now on.
    void authenticateUser(bool deviceCredential = true, bool strongBiometric = true);
    /// What the user does at the next confirmation of the device credential, which an
    /// AuthenticateUserJob shows; it holds for that one. Confirm authenticates the user with the
    /// device credential, as authenticateUser(true, false) does, when the confirmation is answered.
    /// Without an answer the user backs out, as one who is not there does. The answer comes
    /// asynchronously, from the device's main thread, as on a phone.
    void answerNextConfirmation(ConfirmationAnswer answer);
    /// The title that the last confirmation of the device credential showed; null for the
    /// platform's own, and before the first confirmation since reset().
    QString lastConfirmationTitle() const;
    /// The description that the last confirmation showed, likewise.
    QString lastConfirmationDescription() const;
    /// Moves the device's clock on by @p seconds, for instance past a key's authentication validity.
    void advanceClock(int seconds);
    /// The user enrolls biometrics anew: keys bound to authentication and invalidated by enrolment
    /// become permanently invalid (API 24 on).
    void enrollBiometricsAnew();
    /// Locks or unlocks the device: while locked, keys that ask for an unlocked device refuse use
    /// (API 28 on).
    void setDeviceLocked(bool locked);
    /// The device has no StrongBox: a key that asks for one cannot be made there (API 28 on).
    void setStrongBoxAbsent(bool absent);
    /// Where the key store says that keys made from now on live.
    void setKeyStoreHardware(KeyStoreHardware hardware);
    /// The key store is busy: making keys and starting operations under keys of a
    /// KeyGenParameterSpec fail with a transient failure, until switched off.
    void setKeyStoreBusy(bool busy);
    /// The application was restored on a new device: the settings came along, the keys did not.
    void restoreOnNewDevice();
    /// The application holds as many keys as the key store allows it (from Android 17, for
    /// applications that target API 37: 50,000), so no key of a protected entry can be made.
    void setTooManyKeys(bool tooMany);
    /// The settings that jobs open for their service cannot be written (nor read) while false.
    void setSettingsWritable(bool writable);
    /// The next job of kind fails at the key store, once.
    void failNextJob(JobKind kind);
    /// Every switch off, the API level and the device's clock as they were; the entries stay.
    void reset();

private:
    TestDevice(const TestDevice &) = delete;
    TestDevice &operator=(const TestDevice &) = delete;

    std::unique_ptr<TestDevicePrivate> d;
};

}

#endif
