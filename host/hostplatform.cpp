// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <pantrellehost/hostplatform.h>

#include "faultinjection_p.h"
#include "vmdiagnostics_p.h"

#include <QAndroidJniEnvironment>
#include <QAndroidJniObject>

namespace PantrelleHost {

namespace {

const char faultsClass[] = "org/pantrelle/host/Faults";
const char keyStoreClass[] = "org/pantrelle/host/HostKeyStore";

// The switches are plain Java calls; a failure there is the test's to see, so it is described.
void clearJavaException()
{
    QAndroidJniEnvironment env;
    if (env && env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

void setFault(const char *methodName, bool on)
{
    QAndroidJniObject::callStaticMethod<void>(faultsClass, methodName, "(Z)V", jboolean(on));
    clearJavaException();
}

}

void injectException(const char *methodName, const char *signature, Repeat repeat, const char *className,
                     const char *exceptionClass)
{
    Internal::addInjectionRule(methodName, signature, repeat, className, exceptionClass);
}

void clearInjectedExceptions()
{
    Internal::removeAllInjectionRules();
}

ScopedException::ScopedException(const char *methodName, const char *signature, Repeat repeat,
                                 const char *className, const char *exceptionClass)
    : ruleId(Internal::addInjectionRule(methodName, signature, repeat, className, exceptionClass))
{
}

ScopedException::~ScopedException()
{
    Internal::removeInjectionRule(ruleId);
}

void setKeyStoreLoadFails(bool fails)
{
    setFault("setKeyStoreLoadFails", fails);
}

void setKeyGenerationFails(bool fails)
{
    setFault("setKeyGenerationFails", fails);
}

void setNoActivity(bool none)
{
    setFault("setNoActivity", none);
}

void resetFaults()
{
    clearInjectedExceptions();
    QAndroidJniObject::callStaticMethod<void>(faultsClass, "reset");
    clearJavaException();
}

void setKeyStoreLocation(const QString &directory)
{
    const QAndroidJniObject location = QAndroidJniObject::fromString(directory);
    QAndroidJniObject::callStaticMethod<void>(keyStoreClass, "setLocation", "(Ljava/lang/String;)V",
                                              location.object());
    clearJavaException();
}

QString keyStoreLocation()
{
    const QAndroidJniObject location =
        QAndroidJniObject::callStaticObjectMethod<jstring>(keyStoreClass, "location");
    clearJavaException();
    return location.toString();
}

QString vmOutput()
{
    return QString::fromLocal8Bit(QByteArray::fromStdString(Internal::capturedVmOutput()));
}

int globalReferenceCount()
{
    return Internal::globalReferences();
}

int lookupFailureCount()
{
    return Internal::lookupFailures();
}

void resetDiagnostics()
{
    Internal::resetDiagnostics();
}

}
