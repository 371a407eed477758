// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_KEYCHAIN_H
#define PANTRELLE_KEYCHAIN_H

#include "pantrelle_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QFlags>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

/**
 * @file keychain.h
 * @brief The jobs that keep an application's secrets in the Android key store, or in the
 * keyring of a Linux desktop.
 *
 * Include it as `<pantrelle/keychain.h>`. It declares the job classes, the Error codes they
 * report and isAvailable().
 */

/**
 * @namespace Pantrelle
 * @brief Secrets of a Qt application, kept in the Android key store.
 *
 * An entry is named by a service and a key. The application runs one job per operation:
 * WritePasswordJob stores a secret, ReadPasswordJob gives it back and DeletePasswordJob
 * removes it. Each job reports its end through Job::finished().
 *
 * Every entry is encrypted with an RSA key pair that the Android key store ("AndroidKeyStore")
 * keeps under the alias service + "/" + key; the ciphertext lives in a QSettings object. The
 * private key never leaves the key store, and no secret is written anywhere in the clear.
 *
 * On a Linux desktop the same jobs keep each entry as an item of the user's keyring, the
 * freedesktop Secret Service, with the attributes "service" and "key"; the settings play no
 * part there. The environment variable PANTRELLE_BACKEND chooses the host key store instead
 * ("host"), as a living test device of the test kit does. The Linux desktop page of the
 * documentation describes the items, the prompts and the errors.
 */
namespace Pantrelle {

/**
 * @brief The outcome of a job, as Job::error() reports it.
 *
 * Applications may compare and store the numbers: they never change. They follow the
 * numbering that Qt applications already compare against, hence the gaps. Job::errorString()
 * carries the translated message that goes with a code.
 */
enum Error {
    /** The job succeeded. */
    NoError = 0,
    /** A read found no entry for the service and key. */
    EntryNotFound = 1,
    /**
     * The user refused the job at the keyring's prompt, or the keyring could not show one
     * (Linux desktops), or backed out of the confirmation of the device credential that an
     * AuthenticateUserJob showed.
     */
    AccessDeniedByUser = 3,
    /**
     * The key store or the settings could not be opened, read or written, or the entry's
     * key pair is gone from the key store ("Could not retrieve private key from keystore").
     */
    AccessError = 4,
    /**
     * No secret store can be reached: on a Linux desktop no session bus or no Secret Service on
     * it, or a PANTRELLE_BACKEND that names no store. The message names what is missing.
     */
    NoBackendAvailable = 5,
    /**
     * Key generation, encryption, decryption or storing failed, or the data was too large.
     */
    OperationFailed = 7,
    /**
     * The key of a protected entry was made permanently unusable by the key store: biometrics
     * were enrolled anew for a key bound to them (Protection::InvalidatedByBiometricEnrollment),
     * or the secure lock screen was removed for a key bound to user authentication. The secret
     * cannot be recovered; the entry stays as it was until a DeletePasswordJob removes it, after
     * which a write makes the entry anew.
     */
    KeyInvalidated = 8,
    /**
     * The entry's key is bound to user authentication and the user has not authenticated within
     * its validity, or it asks for an unlocked device and the device is locked. Nothing was
     * changed; the same job succeeds once the user has unlocked the device or confirmed the
     * device credential, which an AuthenticateUserJob asks for.
     */
    UserNotAuthenticated = 9,
    /**
     * The key store was busy or failed for a while (a transient failure). Nothing was changed;
     * try the job again later.
     */
    KeyStoreBusy = 10,
    /**
     * The key store holds as many keys as it allows the application, so no key can be made for a
     * new entry (from Android 17, for applications that target API 37). Nothing was changed;
     * delete entries that are no longer needed.
     */
    TooManyKeys = 11,
    /**
     * A write or a move asked for protections that the device or the entry cannot give: the
     * device's API level lacks them, user authentication on every use was asked for, or the entry
     * is kept under a key without protections (MovePasswordJob moves it). A move that asks for none,
     * and every move on a desktop's keyring, fail so too. Nothing was stored. For an
     * AuthenticateUserJob: the device has no credential to confirm (no secure lock screen, an API
     * level below 21, or the desktop keyring).
     */
    ProtectionUnavailable = 12
};

/**
 * @brief What a write can ask the key store to enforce on an entry's key.
 *
 * An entry that asks for any of them is kept under an AES-256-GCM key of its own, made with a
 * KeyGenParameterSpec inside the key store (API 23 on), instead of the RSA key pair of an
 * unprotected entry. The key is made by the entry's first write and keeps the protections it was
 * made with until the entry is deleted; a later write reuses it whatever it asks for, and reports
 * what holds through WritePasswordJob::achievedProtections().
 */
enum Protection {
    /** Nothing beyond the key store's own protection: the RSA key pair of every entry. */
    NoProtection = 0x0,
    /**
     * The key works only within WritePasswordJob::userAuthenticationValidity() seconds after the
     * user has authenticated with the device credential or a strong biometric (API 23 on).
     * Authentication on every use would need a BiometricPrompt CryptoObject for each operation,
     * which a job cannot supply, so it is not offered: a validity of at least one second is
     * required.
     */
    UserAuthentication = 0x1,
    /** The key works only while the device is unlocked (API 28 on). */
    UnlockedDevice = 0x2,
    /**
     * The key lives in the device's StrongBox secure element where there is one, and otherwise in
     * its trusted environment (API 28 on); the job reports which through securityLevel().
     */
    StrongBox = 0x4,
    /**
     * With UserAuthentication: the key becomes unusable for good once biometrics are enrolled anew
     * (API 30 on), so that someone who adds a fingerprint cannot read the entry. Only a strong
     * biometric then authenticates the user for the key, not the device credential. Such entries
     * are lost when the user changes their enrolment (Error KeyInvalidated). API 24 to 29 bind
     * only keys for each use to the enrolment, which a job cannot use.
     */
    InvalidatedByBiometricEnrollment = 0x8
};
Q_DECLARE_FLAGS(Protections, Protection)

/**
 * @brief Where the key store keeps an entry's key, as the key store reports it.
 */
enum SecurityLevel {
    /** Not known: below API 23 the key store does not tell, or the job has not run. */
    UnknownSecurityLevel = 0,
    /** In software, guarded by the operating system only. */
    SoftwareSecurityLevel = 1,
    /** In the device's trusted execution environment. */
    TrustedEnvironmentSecurityLevel = 2,
    /** In the device's StrongBox secure element. */
    StrongBoxSecurityLevel = 3
};

class JobPrivate;
class ReadPasswordJobPrivate;
class WritePasswordJobPrivate;
class DeletePasswordJobPrivate;
class ListPasswordsJobPrivate;
class DeleteAllPasswordsJobPrivate;
class AuthenticateUserJobPrivate;
class MovePasswordJobPrivate;
class JobExecutor;

/**
 * @class Job keychain.h <pantrelle/keychain.h>
 * @brief The base of every job: one asynchronous request about one entry.
 *
 * A job names its entry by a service, given to the constructor, and a key, given with
 * setKey(). The application creates a job of one of the subclasses (ReadPasswordJob,
 * WritePasswordJob, DeletePasswordJob), configures it, connects to finished() and calls
 * start(). start() returns at once; the job does its work later, when the event loop of its
 * thread runs, and then emits finished(). The outcome is in error() and errorString(), and for
 * a read in ReadPasswordJob::textData() and ReadPasswordJob::binaryData().
 *
 * @code
 * auto *job = new Pantrelle::ReadPasswordJob(QStringLiteral("org.example.mail"));
 * job->setKey(QStringLiteral("alice@example.org"));
 * QObject::connect(job, &Pantrelle::Job::finished, [](Pantrelle::Job *done) {
 *     if (done->error() != Pantrelle::NoError)
 *         qWarning() << done->errorString();
 * });
 * job->start();
 * @endcode
 *
 * @par Order
 * The jobs of a process run one at a time, in the order in which their starts reach the
 * queue: a read started after a write of the same entry sees what the write stored.
 *
 * @par Ownership
 * By default a job deletes itself (with QObject::deleteLater()) once finished() has been
 * emitted and every directly connected slot has run. With setAutoDelete(false) the job stays,
 * and the application or the job's QObject parent deletes it. A job that is deleted before it
 * has run never runs and never emits finished(). A QSettings object given to setSettings() is
 * never owned by the job.
 *
 * @par Threads
 * A job may live in any thread that runs a Qt event loop, and jobs of several threads may be
 * started at once; they still run one at a time, in the order in which their starts reached
 * the queue. A job runs on the thread it belongs to (QObject::thread()) and emits finished()
 * there. By default its work, the Java calls into the key store and the settings access
 * included, happens on that thread, which waits for it: a first write of an entry generates an
 * RSA key pair, which takes from a tenth of a second to several seconds. With
 * setKeyStoreInBackground() (or setDefaultKeyStoreInBackground(), as every GUI application
 * should) the key store work runs on the library's key store thread instead, and only the
 * settings access and finished() stay on the job's thread. On a Linux desktop the calls to the
 * keyring never block the job's thread, and the background mode changes nothing: the results
 * are the same in both modes. A job whose thread ends before its
 * turn never runs and never emits finished(). finished() may be received on another thread
 * through a queued connection; `Pantrelle::Job*` needs no registration for that.
 *
 * @par Errors
 * A job never throws and never ends without finished(). A failure is reported as an Error
 * code and a translated message; the messages are listed with each job class.
 */
class PANTRELLE_EXPORT Job : public QObject
{
    Q_OBJECT
public:
    /**
     * Destroys the job. A job destroyed before it has run is dropped from the queue and never
     * emits finished(). Do not delete a job synchronously from a slot connected to finished();
     * use deleteLater() or leave autoDelete() on.
     */
    ~Job() override;

    /**
     * @brief The service that names the entry together with key().
     *
     * It is the constructor's argument and never changes. Without setSettings(), the entry's
     * ciphertext lives in the settings of the organisation named by the service, with no
     * application name (on Linux `~/.config/<service>.conf`; a "/" in the name makes a subfolder).
     * A service whose file would then lie outside the configuration directory (".." parts such
     * as "../x"), the empty service, one with a NUL and one with a part too long for a file name
     * end every job with OperationFailed before anything is stored; with setSettings() the
     * service names no file and any name works.
     */
    QString service() const;

    /**
     * @brief The key that names the entry within its service; null until setKey().
     */
    QString key() const;

    /**
     * @brief Names the entry within the service.
     *
     * The job reads the key when it runs, so a change after start() but before the job has
     * run still counts. The key pair of the entry is kept under the alias service + "/" + key.
     */
    void setKey(const QString &key);

    /**
     * @brief The settings object that holds the entry's ciphertext, or null.
     *
     * Null when none was given or when the object given has since been destroyed; the job
     * then uses the service's own settings (see service()).
     *
     * The entry's values go under its key in whatever group the settings have open. The
     * service is no part of that key, so two services that share settings (and group) share
     * the values of equal keys, and the later write replaces the earlier one's secret: give
     * each service a file or group of its own.
     */
    QSettings *settings() const;

    /**
     * @brief Keeps the entry's ciphertext in @p settings instead of the service's own settings.
     *
     * The job does not take ownership; it watches the object and falls back to the service's
     * settings if the object is destroyed before the job runs. The job uses the object on the
     * job's own thread, so no other thread may use it while the job runs. Pass null to return
     * to the service's settings.
     */
    void setSettings(QSettings *settings);

    /**
     * @brief Whether the job deletes itself after finished(); true by default.
     */
    bool autoDelete() const;

    /**
     * @brief Chooses whether the job deletes itself after finished().
     *
     * With @p autoDelete true (the default) the job calls deleteLater() on itself once every
     * directly connected slot of finished() has run. With false the application deletes it,
     * and may read its outcome for as long as it likes.
     */
    void setAutoDelete(bool autoDelete);

    /**
     * @brief The value given to setInsecureFallback(); false by default.
     */
    bool insecureFallback() const;

    /**
     * @brief Keeps a flag for the application; the Android key store has no insecure fallback.
     *
     * The library never reads the flag: entries are always encrypted with a key pair of the
     * key store, whatever its value. It exists so that code shared with other secret stores
     * compiles unchanged.
     */
    void setInsecureFallback(bool insecureFallback);

    /**
     * @brief The outcome of the job's last run.
     *
     * NoError until the job has run, and after a run that succeeded. A job started again
     * reports only its new run: code and message are cleared when that run begins.
     */
    Error error() const;

    /**
     * @brief The translated message that goes with error(); null unless the last run failed.
     *
     * The message never contains the secret. It is translated when the job reports, so a
     * QTranslator installed before the job runs takes effect.
     */
    QString errorString() const;

    /**
     * @brief Whether the job's key store work runs on the library's key store thread.
     *
     * The key store work is everything done through the Java key store: the key-pair
     * generation of a first write, encryption, decryption and the removal of key pairs.
     *
     * False, the default unless setDefaultKeyStoreInBackground() says otherwise: the whole job
     * runs on its own thread, within one delivery of that thread's event loop, which waits for
     * the key store meanwhile: about a millisecond for a read, and for the key-pair generation
     * of a first write a tenth of a second on the host and up to several seconds on a device.
     *
     * True: the key store work runs on the library's key store thread while the job's thread
     * goes on with its event loop. The settings work (a QSettings object given to setSettings()
     * included, which is never touched from another thread) and finished() stay on the job's
     * own thread. Results, error codes, messages, the order of the jobs and what is stored are
     * the same as in the default mode. The key store thread runs one job's work at a time and
     * is joined when the QCoreApplication object is destroyed or the library is unloaded.
     *
     * Use it in every GUI application, and on any other thread whose event loop must not stall:
     * it costs one hand-over to the key store thread and back per job. The value is read when
     * the job runs, so it may be changed until then.
     */
    bool keyStoreInBackground() const;
    /** @brief Sets keyStoreInBackground() for this job. */
    void setKeyStoreInBackground(bool inBackground);

    /**
     * @brief The keyStoreInBackground() of jobs constructed from now on; false unless set.
     *
     * Like QSettings::setDefaultFormat(), it changes no job that exists already. A GUI
     * application sets it to true once, before it creates its first job. It may be called from
     * any thread.
     */
    static bool defaultKeyStoreInBackground();
    /** @brief Sets defaultKeyStoreInBackground(). */
    static void setDefaultKeyStoreInBackground(bool inBackground);

    /**
     * @brief Starts the job; returns at once.
     *
     * start() only posts a request to the event loop of the job's thread, and may be called
     * from any thread. When the event loop delivers it, the job joins the process's queue,
     * runs on its own thread in its turn and emits finished() there. finished() is never
     * emitted from inside start(). Each call runs the job once more and leads to one more
     * finished().
     */
    void start();

Q_SIGNALS:
    /**
     * @brief Emitted once for every start(), when the job's run is over.
     *
     * @p job is the job itself, with error(), errorString() and, for a read, the data set.
     * The signal comes from the event loop of the job's thread, after start() has returned;
     * directly connected slots run inside the emission, in the order they were connected, and
     * the job stays valid in each of them even with autoDelete() on. It is not emitted for a
     * job deleted before it has run.
     */
    void finished(Pantrelle::Job *job);

// The hooks of the library's own request classes, which alone can create a JobPrivate; the
// reference leaves them out.
/// @cond internal
protected:
    /**
     * Constructs the job around its private object @p d, which it owns.
     */
    explicit Job(JobPrivate *d, QObject *parent = nullptr);

    /**
     * Hands the job to the process's queue; start() invokes it through the event loop.
     */
    Q_INVOKABLE void doStart();

    /**
     * Replaces error() and nothing else.
     */
    void setError(Error error);

    /**
     * Replaces errorString() and nothing else.
     */
    void setErrorString(const QString &errorString);

    /**
     * Runs the job's work; the queue calls it when the job's turn comes.
     */
    void scheduledStart();

    /**
     * Emits finished() and then, with autoDelete() on, schedules the job's deletion. A handler
     * of finished() may delete the job; with autoDelete on the job deletes itself only after
     * every directly connected handler has run.
     */
    void emitFinished();

    /**
     * Sets error() and errorString(), then behaves as emitFinished().
     */
    void emitFinishedWithError(Error error, const QString &errorString);

    /**
     * The job's state, owned by the job; protected so that the request classes reach it.
     */
    JobPrivate *const d;
/// @endcond

private:
    friend class JobPrivate;
    friend class ReadPasswordJobPrivate;
    friend class WritePasswordJobPrivate;
    friend class DeletePasswordJobPrivate;
    friend class ListPasswordsJobPrivate;
    friend class DeleteAllPasswordsJobPrivate;
    friend class AuthenticateUserJobPrivate;
    friend class MovePasswordJobPrivate;
    friend class JobExecutor;
};

/**
 * @class ReadPasswordJob keychain.h <pantrelle/keychain.h>
 * @brief Reads the secret of one entry.
 *
 * The job looks the entry up in the settings, decrypts it with the entry's private key in the
 * key store and sets the data, which textData() and binaryData() give once finished() has
 * come. A read changes nothing in the settings or the key store. A failed read leaves the
 * data as it was.
 *
 * | error() | errorString() |
 * |---|---|
 * | OperationFailed | "Service not supported: its name gives no settings file inside the configuration directory" (nothing is touched) |
 * | AccessError | "Could not read data from settings: access error": the settings file exists but cannot be read |
 * | EntryNotFound | "Entry not found" |
 * | AccessError | "Could not open keystore" |
 * | AccessError | "Could not retrieve private key from keystore": the key pair is gone, for example after a restore onto another device; the secret cannot be recovered |
 * | OperationFailed | "Could not create decryption cipher" |
 * | OperationFailed | "Could not decrypt data": the stored value is damaged or belongs to another entry |
 * | AccessError | "Could not retrieve the entry's key from keystore": the protected entry's key is gone; the secret cannot be recovered |
 * | KeyInvalidated | "The entry's key was invalidated by the key store; the entry must be deleted" |
 * | UserNotAuthenticated | "The entry's key needs the user to authenticate or the device to be unlocked" |
 * | KeyStoreBusy | "The keystore is busy; try again later" |
 *
 * The messages are translated under the context "Pantrelle::ReadPasswordJobPrivate", those
 * of the settings under "Pantrelle::PlainTextStore".
 */
class PANTRELLE_EXPORT ReadPasswordJob : public Job
{
    Q_OBJECT
public:
    /**
     * @brief Creates a read of an entry of @p service; name the entry with setKey().
     *
     * @p parent becomes the job's QObject parent; with autoDelete() on the job still deletes
     * itself after finished().
     */
    explicit ReadPasswordJob(const QString &service, QObject *parent = nullptr);

    /** Destroys the job and the data it read. */
    ~ReadPasswordJob() override;

    /**
     * @brief The secret read, decoded from UTF-8; null before a successful read.
     *
     * Meant for entries written with WritePasswordJob::setTextData(). Decoding follows
     * QString::fromUtf8(), up to the first zero byte under either Qt major (Qt 6's
     * QString::fromUtf8() alone would decode past it).
     */
    QString textData() const;

    /**
     * @brief The secret read, byte for byte; null before a successful read.
     *
     * For an entry written with WritePasswordJob::setTextData() these are the UTF-8 bytes of
     * the text.
     */
    QByteArray binaryData() const;

    /**
     * @brief Whether the entry read was written as binary data; false before a successful read.
     *
     * True for an entry written with WritePasswordJob::setBinaryData(), false for one written
     * with WritePasswordJob::setTextData(): binary data shown as text would look like a secret
     * and not be one.
     */
    bool isBinary() const;

    /**
     * @brief Where the key store keeps the key of the entry read; UnknownSecurityLevel before a
     * successful read and below API 23.
     *
     * Taken from the key store's KeyInfo of the key (KeyInfo.getSecurityLevel() from API 31,
     * KeyInfo.isInsideSecureHardware() before), not from what the entry's write asked for.
     */
    SecurityLevel securityLevel() const;

    /**
     * @brief The protections that the key store enforces on the key of the entry read; none
     * before a successful read.
     *
     * From the key's KeyInfo: UserAuthentication, InvalidatedByBiometricEnrollment, and StrongBox
     * when the key lives in StrongBox. KeyInfo does not tell UnlockedDevice, so a read never
     * reports it.
     */
    Protections achievedProtections() const;
};

/**
 * @class WritePasswordJob keychain.h <pantrelle/keychain.h>
 * @brief Stores a secret in one entry, replacing what the entry held.
 *
 * The first write of an entry creates its RSA key pair in the key store, which takes from a
 * tenth of a second to several seconds; later writes reuse the pair. The job encrypts the data
 * and only then writes the ciphertext and the data mode (text or binary) into the settings, so
 * a failed write leaves an earlier value of the entry in place; a settings file that cannot be
 * saved whole is put back as it was. An entry holds at most 1 MB
 * (1,048,576 bytes) of data.
 *
 * | error() | errorString() |
 * |---|---|
 * | OperationFailed | "Service not supported: its name gives no settings file inside the configuration directory" (nothing is touched) |
 * | OperationFailed | "Data too large: an entry holds at most 1 MB (1048576 bytes)" (nothing is touched) |
 * | OperationFailed | "Key not supported: the settings read a first part spelt "general" in any other case back as "General"" (nothing is touched) |
 * | AccessError | "Could not open keystore" |
 * | AccessError | "Could not list the keystore's entries" |
 * | OperationFailed | "Key not supported: the settings keep another key of the service in its place, as they fold repeated, leading and trailing slashes" (nothing is touched) |
 * | OperationFailed | "Could not create private key generator" |
 * | OperationFailed | "Could not generate new private key" |
 * | AccessError | "Could not retrieve private key from keystore" |
 * | OperationFailed | "Could not create encryption cipher" |
 * | OperationFailed | "Could not encrypt data" |
 * | AccessError | "Could not read data from settings: access error": the settings file exists but cannot be read |
 * | AccessError | "Could not store data in settings: access error": the settings could not be saved, for example on a full disk |
 * | OperationFailed | "Could not store data in settings: format error" |
 * | ProtectionUnavailable | "Protected entries need Android 6.0 (API 23) or later" |
 * | ProtectionUnavailable | "An unlocked device and StrongBox need Android 9 (API 28) or later" |
 * | ProtectionUnavailable | "Invalidation by biometric enrolment needs Android 11 (API 30) or later" |
 * | ProtectionUnavailable | "User authentication needs a validity of at least one second: authentication on every use is not offered" |
 * | ProtectionUnavailable | "Invalidation by biometric enrolment needs user authentication" |
 * | ProtectionUnavailable | "The entry is kept without protections: delete it first to store it protected" |
 * | OperationFailed | "Could not generate new protected key" |
 * | KeyInvalidated | "The entry's key was invalidated by the key store; the entry must be deleted" |
 * | UserNotAuthenticated | "The entry's key needs the user to authenticate or the device to be unlocked" |
 * | KeyStoreBusy | "The keystore is busy; try again later" |
 * | TooManyKeys | "The keystore holds too many keys for a new entry" |
 *
 * The rows from ProtectionUnavailable on come only from entries that ask for protections
 * (setProtections()) or were written with them.
 *
 * The messages are translated under the context "Pantrelle::WritePasswordJobPrivate", those
 * of the settings under "Pantrelle::PlainTextStore".
 */
class PANTRELLE_EXPORT WritePasswordJob : public Job
{
    Q_OBJECT
public:
    /**
     * @brief Creates a write of an entry of @p service; name the entry with setKey().
     *
     * Without setTextData() or setBinaryData() the job stores empty text.
     */
    explicit WritePasswordJob(const QString &service, QObject *parent = nullptr);

    /** Destroys the job and its copy of the data. */
    ~WritePasswordJob() override;

    /**
     * @brief Stores @p data as text: its UTF-8 bytes, marked as text.
     *
     * Replaces data set before; the job keeps a copy until it is destroyed.
     */
    void setTextData(const QString &data);

    /**
     * @brief Stores @p data as bytes, unchanged, marked as binary.
     *
     * Replaces data set before; the job keeps a copy until it is destroyed.
     */
    void setBinaryData(const QByteArray &data);

    /**
     * @brief Whether data that fits in one RSA block is stored as an envelope; false by default.
     */
    bool envelopeForSmallData() const;

    /**
     * @brief Chooses the stored form of data that fits in one RSA block.
     *
     * Off (the default), data of at most one RSA block less 11 bytes (245 bytes with the key
     * store's 2048-bit keys) is stored as that one block: the form every release reads, but
     * whose only check is its padding, so that about one damaged payload in 120,000 reads back
     * as garbage. With @p envelope true such data is stored as an envelope too, like longer
     * data, whose AES-GCM tag reveals every damaged or swapped payload but one: an envelope
     * cut to exactly its first block is a valid single block, which reads back as the
     * envelope's 32-byte AES key. Releases that know no envelopes cannot read such entries. Reads take both forms whatever this says. The job reads the
     * setting when it runs.
     */
    void setEnvelopeForSmallData(bool envelope);

    /**
     * @brief The protections that the write asks for; defaultProtections() unless set.
     */
    Protections protections() const;

    /**
     * @brief Asks the key store to enforce @p protections on the entry's key.
     *
     * With any protection the entry is kept under an AES-256-GCM key inside the key store, made
     * with a KeyGenParameterSpec by the entry's first write (see Protection). A device whose API
     * level lacks a protection makes the write fail with ProtectionUnavailable: nothing is ever
     * stored with less protection than asked, except that StrongBox falls back to the trusted
     * environment where the device has no StrongBox (securityLevel() tells). An entry that exists
     * already keeps its key and the protections it was made with; one kept without protections
     * makes a protected write fail with ProtectionUnavailable, so delete it first. The job reads
     * the value when it runs.
     */
    void setProtections(Protections protections);

    /**
     * @brief For how many seconds after the user authenticated a key bound to UserAuthentication
     * works; defaultUserAuthenticationValidity() unless set.
     */
    int userAuthenticationValidity() const;

    /**
     * @brief Sets userAuthenticationValidity(); it counts only with UserAuthentication.
     *
     * @p seconds must be at least 1: authentication on every use needs a BiometricPrompt
     * CryptoObject for each operation, which a job cannot supply, so a write with
     * UserAuthentication and a smaller validity fails with ProtectionUnavailable.
     */
    void setUserAuthenticationValidity(int seconds);

    /**
     * @brief The protections() of writes constructed from now on; NoProtection unless set.
     *
     * Like Job::setDefaultKeyStoreInBackground(), it changes no job that exists already. It may
     * be called from any thread.
     */
    static Protections defaultProtections();
    /** @brief Sets defaultProtections(). */
    static void setDefaultProtections(Protections protections);

    /**
     * @brief The userAuthenticationValidity() of writes constructed from now on; 0 unless set.
     */
    static int defaultUserAuthenticationValidity();
    /** @brief Sets defaultUserAuthenticationValidity(). */
    static void setDefaultUserAuthenticationValidity(int seconds);

    /**
     * @brief Where the key store keeps the key of the entry written; UnknownSecurityLevel before
     * a successful write and below API 23.
     *
     * Taken from the key store's KeyInfo of the key, not from what was asked: a write that asked
     * for StrongBox on a device without one reports TrustedEnvironmentSecurityLevel (or
     * SoftwareSecurityLevel where the key store has no secure hardware at all).
     */
    SecurityLevel securityLevel() const;

    /**
     * @brief The protections that hold for the key of the entry written; none before a
     * successful write.
     *
     * From the key's KeyInfo: UserAuthentication, InvalidatedByBiometricEnrollment, and StrongBox
     * when the key lives in StrongBox. KeyInfo does not tell UnlockedDevice: it is reported only
     * by the write that made the key with it.
     */
    Protections achievedProtections() const;
};

/**
 * @class DeletePasswordJob keychain.h <pantrelle/keychain.h>
 * @brief Removes one entry: its key pair from the key store and its values from the settings.
 *
 * The settings values go first and the key pair after them; when the key pair cannot be
 * removed, the job puts the values back. A delete that fails leaves the entry readable as it
 * was, and one that succeeds leaves nothing to read.
 *
 * | error() | errorString() |
 * |---|---|
 * | OperationFailed | "Service not supported: its name gives no settings file inside the configuration directory" (nothing is touched) |
 * | AccessError | "Could not open keystore" |
 * | AccessError | "Could not read data from settings: access error": the settings file exists but cannot be read |
 * | AccessError | "Could not delete data from settings: access error" |
 * | OperationFailed | "Could not delete data from settings: format error" |
 * | OperationFailed | "Could not remove private key from keystore" |
 *
 * The messages are translated under the context "Pantrelle::DeletePasswordJobPrivate", those
 * of the settings under "Pantrelle::PlainTextStore".
 */
class PANTRELLE_EXPORT DeletePasswordJob : public Job
{
    Q_OBJECT
public:
    /**
     * @brief Creates a delete of an entry of @p service; name the entry with setKey().
     */
    explicit DeletePasswordJob(const QString &service, QObject *parent = nullptr);

    /** Destroys the job. */
    ~DeletePasswordJob() override;
};

/**
 * @class ListPasswordsJob keychain.h <pantrelle/keychain.h>
 * @brief Lists the keys of a service's entries.
 *
 * The job finds the entries of the service in its settings (those of settings(), or else the
 * service's own) and in the key store; the job's key plays no part. An entry is complete when
 * the key store holds its key pair and the settings its data; keys() gives only those. A write
 * that failed after making the key pair, or a key store that lost its pairs (for example after
 * a restore onto another device), leaves half an entry, which keyPairsWithoutData() and
 * dataWithoutKeyPair() report so that a DeletePasswordJob can remove it. The lists are set when
 * finished() comes; the job changes nothing.
 *
 * | error() | errorString() |
 * |---|---|
 * | OperationFailed | "Service not supported: its name gives no settings file inside the configuration directory" (nothing is touched) |
 * | AccessError | "Could not open keystore" |
 * | AccessError | "Could not list the keystore's entries" |
 * | AccessError | "Could not read data from settings: access error" |
 * | OperationFailed | "Could not read data from settings: format error" |
 *
 * The messages are translated under the context "Pantrelle::ListPasswordsJobPrivate", those
 * of the settings under "Pantrelle::PlainTextStore".
 */
class PANTRELLE_EXPORT ListPasswordsJob : public Job
{
    Q_OBJECT
public:
    /**
     * @brief Creates a listing of the entries of @p service.
     */
    explicit ListPasswordsJob(const QString &service, QObject *parent = nullptr);

    /** Destroys the job and its lists. */
    ~ListPasswordsJob() override;

    /**
     * @brief The keys of the complete entries, spelt as they were written, sorted; empty
     * before the job has run.
     */
    QStringList keys() const;

    /**
     * @brief Keys whose key pair exists but whose data these settings do not hold.
     *
     * A failed write leaves such a key, and so do an entry kept in other settings and one of a
     * service whose name continues with "/".
     */
    QStringList keyPairsWithoutData() const;

    /**
     * @brief Settings keys whose data has no key pair of the service, so that no read can
     * decrypt it.
     *
     * The keys are given as the settings give them, with repeated, leading and trailing
     * slashes folded. In settings that several services share, the other services' entries are
     * among them.
     */
    QStringList dataWithoutKeyPair() const;
};

/**
 * @class DeleteAllPasswordsJob keychain.h <pantrelle/keychain.h>
 * @brief Deletes every entry of a service, for example when its user signs out.
 *
 * The job deletes every complete entry of the service (as ListPasswordsJob finds them) as
 * DeletePasswordJob does, with one save of the settings for all of them, and, in the
 * service's own settings, data without a key pair as well. Key pairs without data are left
 * alone, since they may belong to an entry in other settings. The job goes on past a key pair
 * that the key store fails to delete, puts that entry's values back so that it stays readable
 * and listed, and reports the first failure.
 *
 * | error() | errorString() |
 * |---|---|
 * | OperationFailed | "Service not supported: its name gives no settings file inside the configuration directory" (nothing is touched) |
 * | AccessError | "Could not open keystore" |
 * | AccessError | "Could not list the keystore's entries" |
 * | AccessError | "Could not read data from settings: access error" |
 * | OperationFailed | "Could not read data from settings: format error" |
 * | AccessError | "Could not delete data from settings: access error" |
 * | OperationFailed | "Could not delete data from settings: format error" |
 * | OperationFailed | "Could not remove private key from keystore" |
 *
 * The messages are translated under the context "Pantrelle::DeleteAllPasswordsJobPrivate",
 * those of the settings under "Pantrelle::PlainTextStore".
 */
class PANTRELLE_EXPORT DeleteAllPasswordsJob : public Job
{
    Q_OBJECT
public:
    /**
     * @brief Creates a deletion of every entry of @p service.
     */
    explicit DeleteAllPasswordsJob(const QString &service, QObject *parent = nullptr);

    /** Destroys the job. */
    ~DeleteAllPasswordsJob() override;
};

/**
 * @class AuthenticateUserJob keychain.h <pantrelle/keychain.h>
 * @brief Has the user confirm the device credential, so that entries bound to user
 * authentication can be read and written for their validity.
 *
 * Entries written with Protection::UserAuthentication work only for
 * WritePasswordJob::userAuthenticationValidity() seconds after the user authenticated; outside
 * that time their jobs fail with UserNotAuthenticated. This job shows Android's own confirmation
 * of the device credential (the PIN, pattern or password of the secure lock screen, made by
 * KeyguardManager.createConfirmDeviceCredentialIntent()) over the application's activity, and
 * finishes when the user has answered: with NoError once the user confirmed, from when the
 * entries' validity counts, and with AccessDeniedByUser when the user backed out. Run the job
 * that failed again after a confirmation.
 *
 * @code
 * auto *confirm = new Pantrelle::AuthenticateUserJob;
 * confirm->setTitle(QObject::tr("Unlock your mail account"));
 * QObject::connect(confirm, &Pantrelle::Job::finished, [](Pantrelle::Job *done) {
 *     if (done->error() == Pantrelle::NoError)
 *         readToken(); // the read that failed with UserNotAuthenticated
 * });
 * confirm->start();
 * @endcode
 *
 * The confirmation authenticates with the device credential. Entries made with
 * Protection::InvalidatedByBiometricEnrollment accept only a strong biometric, which the
 * application asks for itself (androidx.biometric.BiometricPrompt), so this job does not open them.
 * The job names no entry: it has no service, and its key and settings play no part.
 *
 * @par Order and threads
 * The job takes its turn in the queue as every job does, and keeps it until the user has
 * answered: jobs started after it wait for the answer, so a read started right after it runs
 * once the user has confirmed. It may live on any thread with an event loop. The confirmation is
 * started from that thread; Android answers on its main thread, and the answer reaches
 * finished() on the job's thread. The job does no key store work, so keyStoreInBackground()
 * changes nothing. A job destroyed while the confirmation is shown never emits finished(), and
 * the jobs behind it start at once.
 *
 * | error() | errorString() |
 * |---|---|
 * | OperationFailed | "The application has no activity to show the confirmation of the device credential in" |
 * | OperationFailed | "Could not reach the keyguard" |
 * | ProtectionUnavailable | "Confirming the device credential needs Android 5.0 (API 21) or later" |
 * | OperationFailed | "Could not create the confirmation of the device credential" |
 * | ProtectionUnavailable | "The device has no secure lock screen for the user to confirm" |
 * | OperationFailed | "Could not start the confirmation of the device credential" |
 * | AccessDeniedByUser | "The user did not confirm the device credential" |
 * | ProtectionUnavailable | "The desktop keyring has no device credential to confirm: it asks to be unlocked itself when an entry needs it" (Linux desktops) |
 *
 * The messages are translated under the context "Pantrelle::AuthenticateUserJobPrivate".
 */
class PANTRELLE_EXPORT AuthenticateUserJob : public Job
{
    Q_OBJECT
public:
    /**
     * @brief Creates a confirmation of the device credential.
     */
    explicit AuthenticateUserJob(QObject *parent = nullptr);

    /** Destroys the job. */
    ~AuthenticateUserJob() override;

    /**
     * @brief The title that the confirmation shows; null, for the platform's own, unless set.
     */
    QString title() const;

    /**
     * @brief Shows @p title at the top of the confirmation; an empty one leaves the platform's.
     *
     * Say what the user unlocks ("Unlock your mail account"). The job reads it when it runs.
     */
    void setTitle(const QString &title);

    /**
     * @brief The text that the confirmation shows below its title; null unless set.
     */
    QString description() const;

    /**
     * @brief Shows @p description below the title; an empty one leaves the platform's own text.
     */
    void setDescription(const QString &description);
};

/**
 * @class MovePasswordJob keychain.h <pantrelle/keychain.h>
 * @brief Moves an entry, or every entry of a service, from the form without protections to a
 * protected one.
 *
 * An entry written without protections keeps its RSA key pair, and a protected write onto it
 * fails with ProtectionUnavailable. This job moves it: it reads the secret, keeps it aside under a
 * staging key made with the target protections, replaces the key pair with a protected key under
 * the entry's own alias and stores the secret under it, as WritePasswordJob::setProtections()
 * would have. The entry's key and data mode stay; the secret never leaves the process in the
 * clear.
 *
 * The move is safe against a kill at any point. The old entry stays readable until its secret
 * has been read back from the staging key, and the staging copy stays until the new entry has
 * been read back. A read, a listing and a delete in between find the entry exactly once, with its
 * secret; the next move of the entry, or a write of it, finishes what was left. An entry that is
 * protected already is left as it is, and the job reports what its key enforces.
 *
 * With allEntries() the job moves every complete entry of the service (as ListPasswordsJob finds
 * them) one after the other, goes on past an entry that fails and reports the first failure; the
 * key plays no part then. Other entries are never changed.
 *
 * The move needs API level 23, and one key more than the service has for as long as it runs.
 *
 * | error() | errorString() |
 * |---|---|
 * | OperationFailed | "Service not supported: its name gives no settings file inside the configuration directory" (nothing is touched) |
 * | ProtectionUnavailable | "A move needs the protections to move the entry to" (nothing is touched) |
 * | EntryNotFound | "Entry not found" |
 * | AccessError | "Could not open keystore" |
 * | AccessError | "Could not list the keystore's entries" |
 * | AccessError | "Could not read data from settings: access error" |
 * | OperationFailed | "Could not read data from settings: format error" |
 * | AccessError | "Could not retrieve private key from keystore" |
 * | OperationFailed | "Could not create decryption cipher" |
 * | OperationFailed | "Could not decrypt data" |
 * | AccessError | "Could not retrieve the entry's key from keystore" |
 * | OperationFailed | "The moved secret did not read back as it was" |
 * | OperationFailed | "Could not remove private key from keystore" |
 * | AccessError | "Could not store data in settings: access error" |
 * | OperationFailed | "Could not store data in settings: format error" |
 * | ProtectionUnavailable | "Protected entries need Android 6.0 (API 23) or later" |
 * | ProtectionUnavailable | "An unlocked device and StrongBox need Android 9 (API 28) or later" |
 * | ProtectionUnavailable | "Invalidation by biometric enrolment needs Android 11 (API 30) or later" |
 * | ProtectionUnavailable | "User authentication needs a validity of at least one second: authentication on every use is not offered" |
 * | ProtectionUnavailable | "Invalidation by biometric enrolment needs user authentication" |
 * | OperationFailed | "Could not create private key generator" |
 * | OperationFailed | "Could not generate new protected key" |
 * | OperationFailed | "Could not encrypt data" |
 * | KeyInvalidated | "The entry's key was invalidated by the key store; the entry must be deleted" |
 * | UserNotAuthenticated | "The entry's key needs the user to authenticate or the device to be unlocked" |
 * | KeyStoreBusy | "The keystore is busy; try again later" |
 * | TooManyKeys | "The keystore holds too many keys for a new entry" |
 * | ProtectionUnavailable | "The desktop keyring keeps no protected entries": on a Linux desktop, whose keyring has no such protections, every move ends so |
 *
 * The messages are translated under the context "Pantrelle::MovePasswordJobPrivate", those of
 * reading the entry under "Pantrelle::ReadPasswordJobPrivate", those of making the protected key
 * and of the protections asked for under "Pantrelle::WritePasswordJobPrivate", those of the
 * settings under "Pantrelle::PlainTextStore".
 */
class PANTRELLE_EXPORT MovePasswordJob : public Job
{
    Q_OBJECT
public:
    /**
     * @brief Creates a move of an entry of @p service; name the entry with setKey(), or ask for
     * every entry with setAllEntries().
     *
     * The protections and the validity start as WritePasswordJob::defaultProtections() and
     * WritePasswordJob::defaultUserAuthenticationValidity().
     */
    explicit MovePasswordJob(const QString &service, QObject *parent = nullptr);

    /** Destroys the job. */
    ~MovePasswordJob() override;

    /** @brief Whether the job moves every entry of the service; false by default. */
    bool allEntries() const;
    /** @brief Sets allEntries(); the job reads it when it runs. */
    void setAllEntries(bool allEntries);

    /**
     * @brief The protections of the entry's new key, as in WritePasswordJob::setProtections().
     */
    Protections protections() const;
    /**
     * @brief Sets protections(); at least one is needed, or the job fails with
     * ProtectionUnavailable. A device that lacks one makes the job fail before the entry changes.
     */
    void setProtections(Protections protections);

    /** @brief As WritePasswordJob::userAuthenticationValidity(). */
    int userAuthenticationValidity() const;
    /** @brief Sets userAuthenticationValidity(); it counts only with UserAuthentication. */
    void setUserAuthenticationValidity(int seconds);

    /**
     * @brief Where the key store keeps the moved entry's key; UnknownSecurityLevel before a
     * successful move of one entry, and for a move of every entry.
     */
    SecurityLevel securityLevel() const;

    /**
     * @brief The protections that hold for the moved entry's key, as
     * WritePasswordJob::achievedProtections() tells them; none before a successful move of one
     * entry, and for a move of every entry.
     */
    Protections achievedProtections() const;
};

/**
 * @brief Whether the platform's secret store can be reached.
 *
 * On Android always true: the key store is part of every supported Android release, so the
 * answer does not depend on the device. On a Linux desktop, whether a session bus exists with
 * a Secret Service on it or one it can start; false too for a PANTRELLE_BACKEND that names no
 * store. It blocks the calling thread for at most six seconds. A job still reports when the
 * store cannot be opened.
 */
PANTRELLE_EXPORT bool isAvailable();

} // namespace Pantrelle

Q_DECLARE_OPERATORS_FOR_FLAGS(Pantrelle::Protections)

#endif
