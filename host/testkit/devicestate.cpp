// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "testkit/devicestate_p.h"

#include "vm/javastring_p.h"
#include "vm/javavm_p.h"
#include "vm/membercache_p.h"

namespace PantrelleHost {
namespace Internal {

namespace {

const char deviceStateClass[] = "org/pantrelle/host/DeviceState";
const char apiLevelClass[] = "org/pantrelle/device/ApiLevel";
const char keyLimitClass[] = "org/pantrelle/host/KeyLimit";
const char keyPropertiesClass[] = "android/security/keystore/KeyProperties";

void describeAndClear(JNIEnv *env)
{
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

// Calls the static method through call(env, clazz, method); nothing when the VM or the method is
// missing.
template <typename Call>
void callStatic(const char *className, const char *methodName, const char *signature, Call call)
{
    JNIEnv *env = jniEnvironment();
    if (!env)
        return;
    if (const MemberEntry *method = findMember(env, className, MemberKind::StaticMethod, methodName, signature))
        call(env, method->owner->clazz, method->method);
    describeAndClear(env);
}

void callVoid(const char *className, const char *methodName)
{
    callStatic(className, methodName, "()V",
               [](JNIEnv *env, jclass clazz, jmethodID method) { env->CallStaticVoidMethod(clazz, method); });
}

void callWithFlag(const char *methodName, bool on, const char *className = deviceStateClass)
{
    callStatic(className, methodName, "(Z)V", [on](JNIEnv *env, jclass clazz, jmethodID method) {
        env->CallStaticVoidMethod(clazz, method, jboolean(on));
    });
}

int keyPropertiesConstant(const char *name)
{
    JNIEnv *env = jniEnvironment();
    if (!env)
        return 0;
    jint value = 0;
    if (const MemberEntry *field = findMember(env, keyPropertiesClass, MemberKind::StaticField, name, "I"))
        value = env->GetStaticIntField(field->owner->clazz, field->field);
    describeAndClear(env);
    return value;
}

} // namespace

void setApiLevel(int level)
{
    callStatic(apiLevelClass, "set", "(I)V", [level](JNIEnv *env, jclass clazz, jmethodID method) {
        env->CallStaticVoidMethod(clazz, method, jint(level));
    });
}

void resetApiLevel()
{
    callVoid(apiLevelClass, "reset");
}

int apiLevel()
{
    int level = 0;
    callStatic(apiLevelClass, "get", "()I", [&level](JNIEnv *env, jclass clazz, jmethodID method) {
        level = env->CallStaticIntMethod(clazz, method);
    });
    return level;
}

void resetDeviceState()
{
    callVoid(deviceStateClass, "reset");
}

void authenticateUser(bool deviceCredential, bool strongBiometric)
{
    const int authenticators = (deviceCredential ? keyPropertiesConstant("AUTH_DEVICE_CREDENTIAL") : 0)
            | (strongBiometric ? keyPropertiesConstant("AUTH_BIOMETRIC_STRONG") : 0);
    callStatic(deviceStateClass, "authenticateUser", "(I)V",
               [authenticators](JNIEnv *env, jclass clazz, jmethodID method) {
                   env->CallStaticVoidMethod(clazz, method, jint(authenticators));
               });
}

void advanceClock(long long seconds)
{
    callStatic(deviceStateClass, "advanceClock", "(J)V", [seconds](JNIEnv *env, jclass clazz, jmethodID method) {
        env->CallStaticVoidMethod(clazz, method, jlong(seconds));
    });
}

void answerNextConfirmation(bool confirms)
{
    callWithFlag("answerNextConfirmation", confirms);
}

namespace {

QString stringOf(const char *methodName)
{
    QString text;
    callStatic(deviceStateClass, methodName, "()Ljava/lang/String;",
               [&text](JNIEnv *env, jclass clazz, jmethodID method) {
                   const jobject string = env->CallStaticObjectMethod(clazz, method);
                   if (env->ExceptionCheck())
                       return;
                   text = stringText(env, static_cast<jstring>(string));
                   env->DeleteLocalRef(string);
               });
    return text;
}

} // namespace

QString lastConfirmationTitle()
{
    return stringOf("lastConfirmationTitle");
}

QString lastConfirmationDescription()
{
    return stringOf("lastConfirmationDescription");
}

void enrollBiometricsAnew()
{
    callVoid(deviceStateClass, "enrollBiometricsAnew");
}

void removeSecureLockScreen()
{
    callVoid(deviceStateClass, "removeSecureLockScreen");
}

void setDeviceLocked(bool locked)
{
    callWithFlag("setDeviceLocked", locked);
}

void setStrongBoxAbsent(bool absent)
{
    callWithFlag("setStrongBoxAbsent", absent);
}

void setTrustedEnvironment(bool trusted)
{
    const int level = keyPropertiesConstant(trusted ? "SECURITY_LEVEL_TRUSTED_ENVIRONMENT" : "SECURITY_LEVEL_SOFTWARE");
    callStatic(deviceStateClass, "setSecurityLevel", "(I)V", [level](JNIEnv *env, jclass clazz, jmethodID method) {
        env->CallStaticVoidMethod(clazz, method, jint(level));
    });
}

void setKeyStoreBusy(bool busy)
{
    callWithFlag("setKeyStoreBusy", busy);
}

void restoreOnNewDevice()
{
    callVoid(deviceStateClass, "restoreOnNewDevice");
}

void setKeyLimitReached(bool reached)
{
    callWithFlag("setReached", reached, keyLimitClass);
}

void resetKeyLimit()
{
    callVoid(keyLimitClass, "reset");
}

} // namespace Internal
} // namespace PantrelleHost
