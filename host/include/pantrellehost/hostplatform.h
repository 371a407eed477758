// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_HOSTPLATFORM_H
#define PANTRELLEHOST_HOSTPLATFORM_H

#include <QtCore/qstring.h>

#include "pantrellehost_export.h"

/**
 * @file hostplatform.h
 * @brief The host platform's own controls: faults at the JNI boundary, the key store's place,
 * and what the Java VM reported.
 *
 * Include it as `<pantrellehost/hostplatform.h>`. Tests of an application want TestDevice, which
 * is made of these; tests and benchmarks of the library itself use them directly. The library
 * calls only isTestDeviceActive(), to choose its store.
 */

/**
 * @namespace PantrelleHost
 * @brief The host platform: Android's key store and Qt's JNI API on a desktop, for tests.
 *
 * The host platform runs Pantrelle's Android code on a build machine: Qt's Android JNI API over
 * an OpenJDK VM started inside the process, and Java stand-ins of the Android classes the library
 * uses, among them an "AndroidKeyStore" provider. TestDevice gives an application's tests a device
 * of their own; the functions of hostplatform.h steer the platform below it.
 *
 * The functions may be called from any thread; each takes effect at the next Java call that it
 * concerns. Where the Java VM cannot start, they do nothing, and the getters return an empty
 * string or 0.
 */
namespace PantrelleHost {

/// How many matching calls an injected exception hits.
enum class Repeat {
    /// The next matching call only.
    Once,
    /// Every matching call, until clearInjectedExceptions() or resetFaults().
    Always
};

/**
 * Makes the next (Once) or every (Always) Java call whose method name and JNI signature match,
 * and whose class matches when className is given, raise a real Java exception of
 * exceptionClass at the JNI boundary instead of running.
 *
 * Calls made through either Qt major's JNI classes and calls made through the JNI directly
 * alike. Constructors match as "<init>"; typed calls without a signature match their formed
 * descriptor. The names are JNI names ("java/security/KeyStore"); the strings are copied.
 */
PANTRELLE_HOST_EXPORT void injectException(const char *methodName, const char *signature,
                                           Repeat repeat = Repeat::Once, const char *className = nullptr,
                                           const char *exceptionClass = "java/lang/RuntimeException");
/// Removes every exception that injectException() or a ScopedException injected.
PANTRELLE_HOST_EXPORT void clearInjectedExceptions();

/**
 * @class ScopedException hostplatform.h <pantrellehost/hostplatform.h>
 * @brief Injects an exception for the lifetime of the object.
 *
 * Takes the arguments of injectException(); the destructor removes that one rule, so a test
 * that returns early leaves no fault behind for the next one.
 */
class PANTRELLE_HOST_EXPORT ScopedException
{
public:
    /// Injects the exception, as injectException() does with the same arguments.
    ScopedException(const char *methodName, const char *signature, Repeat repeat = Repeat::Once,
                    const char *className = nullptr, const char *exceptionClass = "java/lang/RuntimeException");
    /// Removes the exception, whether or not a call hit it.
    ~ScopedException();

private:
    Q_DISABLE_COPY(ScopedException)
    int ruleId;
};

/// A locked or broken key store while fails is true: loading it fails.
PANTRELLE_HOST_EXPORT void setKeyStoreLoadFails(bool fails);
/// Generating a key pair fails while fails is true.
PANTRELLE_HOST_EXPORT void setKeyGenerationFails(bool fails);
/// The application has no activity while none is true.
PANTRELLE_HOST_EXPORT void setNoActivity(bool none);
/// No secure lock screen while none is true: entries that require encryption cannot be made.
PANTRELLE_HOST_EXPORT void setNoSecureLockScreen(bool none);
/// Removes every entry of the key store at keyStoreLocation().
PANTRELLE_HOST_EXPORT void wipeKeyStore();
/// Turns every switch off and removes every injected exception; the entries stay.
PANTRELLE_HOST_EXPORT void resetFaults();

/**
 * Keeps the key store in directory, or in memory only for ":memory:", from the next load of
 * the key store on.
 */
PANTRELLE_HOST_EXPORT void setKeyStoreLocation(const QString &directory);
/// The directory of the key store, or ":memory:".
PANTRELLE_HOST_EXPORT QString keyStoreLocation();

/// What the Java VM has printed since it started or since resetDiagnostics(); it also goes to
/// standard error as it comes.
PANTRELLE_HOST_EXPORT QString vmOutput();
/// How many global JNI references the host platform holds now: a count that grows from one job
/// to the next shows a leak.
PANTRELLE_HOST_EXPORT int globalReferenceCount();
/// How many lookups of a Java class, method or field failed since the start or since
/// resetDiagnostics(). The process fails at exit when any did, or when the VM reported JNI misuse.
PANTRELLE_HOST_EXPORT int lookupFailureCount();
/// Forgets the captured VM output and the lookup failures, so that the check at exit passes
/// again: for tests that provoke them on purpose.
PANTRELLE_HOST_EXPORT void resetDiagnostics();

/// Why the host's Java VM could not start, such as a JAVA_HOME without a JDK or an option of
/// PANTRELLE_HOST_VM_OPTIONS that the VM refused; empty while the VM runs. Starts the VM when it
/// has not started yet. Without a VM, the host key store's jobs fail with NoBackendAvailable.
PANTRELLE_HOST_EXPORT QString javaVmStartFailure();

/// Whether a TestDevice exists now. While one does, the library on a desktop keeps its entries in
/// the host key store rather than in the user's keyring.
PANTRELLE_HOST_EXPORT bool isTestDeviceActive();

}

#endif
