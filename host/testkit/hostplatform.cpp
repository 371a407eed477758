// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <pantrellehost/hostplatform.h>

#include "testkit/faultinjection_p.h"
#include "vm/javastring_p.h"
#include "vm/javavm_p.h"
#include "vm/membercache_p.h"
#include "vm/vmdiagnostics_p.h"

namespace PantrelleHost {

namespace {

const char faultsClass[] = "org/pantrelle/host/Faults";
const char keyStoreClass[] = "org/pantrelle/host/HostKeyStore";

// The switches are plain Java calls, made without either major's API; a failure there is
// described, into the host's log, where a test that turns the log on sees it.
void clearJavaException(JNIEnv *env)
{
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

template <typename Call>
void callStatic(const char *className, const char *methodName, const char *signature, Call call)
{
    JNIEnv *env = Internal::jniEnvironment();
    if (!env)
        return;
    if (const Internal::MemberEntry *method =
                Internal::findMember(env, className, Internal::MemberKind::StaticMethod, methodName, signature))
        call(env, method->owner->clazz, method->method);
    clearJavaException(env);
}

void setFault(const char *methodName, bool on)
{
    callStatic(faultsClass, methodName, "(Z)V",
               [on](JNIEnv *env, jclass clazz, jmethodID method) { env->CallStaticVoidMethod(clazz, method, jboolean(on)); });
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

void setNoSecureLockScreen(bool none)
{
    setFault("setNoSecureLockScreen", none);
}

void wipeKeyStore()
{
    callStatic(keyStoreClass, "wipe", "()V",
               [](JNIEnv *env, jclass clazz, jmethodID method) { env->CallStaticVoidMethod(clazz, method); });
}

void resetFaults()
{
    clearInjectedExceptions();
    callStatic(faultsClass, "reset", "()V",
               [](JNIEnv *env, jclass clazz, jmethodID method) { env->CallStaticVoidMethod(clazz, method); });
}

void setKeyStoreLocation(const QString &directory)
{
    callStatic(keyStoreClass, "setLocation", "(Ljava/lang/String;)V",
               [&directory](JNIEnv *env, jclass clazz, jmethodID method) {
                   jobject location = Internal::newJavaString(env, directory);
                   if (location) {
                       env->CallStaticVoidMethod(clazz, method, location);
                       env->DeleteLocalRef(location);
                   }
               });
}

QString keyStoreLocation()
{
    QString location;
    callStatic(keyStoreClass, "location", "()Ljava/lang/String;",
               [&location](JNIEnv *env, jclass clazz, jmethodID method) {
                   auto javaLocation = static_cast<jstring>(env->CallStaticObjectMethod(clazz, method));
                   if (!env->ExceptionCheck())
                       location = Internal::stringText(env, javaLocation);
                   if (javaLocation)
                       env->DeleteLocalRef(javaLocation);
               });
    return location;
}

QString javaVmStartFailure()
{
    return QString::fromStdString(Internal::vmStartFailure());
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
