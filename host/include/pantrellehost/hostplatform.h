// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_HOSTPLATFORM_H
#define PANTRELLEHOST_HOSTPLATFORM_H

#include <QtCore/qstring.h>

#include "pantrellehost_export.h"

// Controls of the host platform for tests and benchmarks; the library never uses them.
namespace PantrelleHost {

enum class Repeat { Once, Always };

// Makes the next (Once) or every (Always) Java call whose method name and JNI signature match, and
// whose class matches when className is given, raise a real Java exception of exceptionClass at the
// JNI boundary instead of running: calls made through either Qt major's JNI classes and calls made
// through the JNI directly alike. Constructors match as "<init>"; typed calls without a signature
// match their formed descriptor.
PANTRELLE_HOST_EXPORT void injectException(const char *methodName, const char *signature,
                                           Repeat repeat = Repeat::Once, const char *className = nullptr,
                                           const char *exceptionClass = "java/lang/RuntimeException");
PANTRELLE_HOST_EXPORT void clearInjectedExceptions();

// Injects an exception for the lifetime of the object.
class PANTRELLE_HOST_EXPORT ScopedException
{
public:
    ScopedException(const char *methodName, const char *signature, Repeat repeat = Repeat::Once,
                    const char *className = nullptr, const char *exceptionClass = "java/lang/RuntimeException");
    ~ScopedException();

private:
    Q_DISABLE_COPY(ScopedException)
    int ruleId;
};

PANTRELLE_HOST_EXPORT void setKeyStoreLoadFails(bool fails);
PANTRELLE_HOST_EXPORT void setKeyGenerationFails(bool fails);
PANTRELLE_HOST_EXPORT void setNoActivity(bool none);
// No secure lock screen: entries that require encryption cannot be made.
PANTRELLE_HOST_EXPORT void setNoSecureLockScreen(bool none);
// Removes every entry of the key store at keyStoreLocation().
PANTRELLE_HOST_EXPORT void wipeKeyStore();
// All switches off and every injected exception removed.
PANTRELLE_HOST_EXPORT void resetFaults();

// A directory or ":memory:"; takes effect at the next load of the key store.
PANTRELLE_HOST_EXPORT void setKeyStoreLocation(const QString &directory);
PANTRELLE_HOST_EXPORT QString keyStoreLocation();

PANTRELLE_HOST_EXPORT QString vmOutput();
PANTRELLE_HOST_EXPORT int globalReferenceCount();
PANTRELLE_HOST_EXPORT int lookupFailureCount();
// Forgets the captured VM output and the lookup failures, so the exit-time check passes again.
PANTRELLE_HOST_EXPORT void resetDiagnostics();

}

#endif
