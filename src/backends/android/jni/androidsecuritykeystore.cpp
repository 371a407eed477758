// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/androidsecuritykeystore_p.h"

namespace Pantrelle {
namespace android {
namespace security {
namespace keystore {

using Builder = KeyGenParameterSpec::Builder;

Builder::Builder(const QString &keystoreAlias, int purposes)
    : Object(jni::newObject("android/security/keystore/KeyGenParameterSpec$Builder", "(Ljava/lang/String;I)V",
                            JniObject::fromString(keystoreAlias).object(), jint(purposes)))
{
    handleAbsentMember();
}

Builder Builder::setKeySize(int keySize) const
{
    return objectCallResult<Builder>(jni::callObjectMethod(
            *this, "setKeySize", "(I)Landroid/security/keystore/KeyGenParameterSpec$Builder;", jint(keySize)));
}

// The setters of string lists (Java varargs) share one signature, as do those of one flag.
static const char stringsSetterSignature[] = "([Ljava/lang/String;)Landroid/security/keystore/KeyGenParameterSpec$Builder;";
static const char flagSetterSignature[] = "(Z)Landroid/security/keystore/KeyGenParameterSpec$Builder;";

Builder Builder::setBlockModes(const QStringList &blockModes) const
{
    const JniObject modes = toJavaStringArray(blockModes);
    return objectCallResult<Builder>(jni::callObjectMethod(*this, "setBlockModes", stringsSetterSignature, modes.object()));
}

Builder Builder::setEncryptionPaddings(const QStringList &paddings) const
{
    const JniObject names = toJavaStringArray(paddings);
    return objectCallResult<Builder>(
            jni::callObjectMethod(*this, "setEncryptionPaddings", stringsSetterSignature, names.object()));
}

Builder Builder::setUserAuthenticationRequired(bool required) const
{
    return objectCallResult<Builder>(
            jni::callObjectMethod(*this, "setUserAuthenticationRequired", flagSetterSignature, jboolean(required)));
}

Builder Builder::setUserAuthenticationValidityDurationSeconds(int seconds) const
{
    return objectCallResult<Builder>(jni::callObjectMethod(
            *this, "setUserAuthenticationValidityDurationSeconds",
            "(I)Landroid/security/keystore/KeyGenParameterSpec$Builder;", jint(seconds)));
}

Builder Builder::setUserAuthenticationParameters(int timeoutSeconds, int authenticators) const
{
    return laterMemberObjectResult<Builder>(jni::callObjectMethod(
            *this, "setUserAuthenticationParameters", "(II)Landroid/security/keystore/KeyGenParameterSpec$Builder;",
            jint(timeoutSeconds), jint(authenticators)));
}

Builder Builder::setInvalidatedByBiometricEnrollment(bool invalidated) const
{
    return laterMemberObjectResult<Builder>(jni::callObjectMethod(*this, "setInvalidatedByBiometricEnrollment",
                                                           flagSetterSignature, jboolean(invalidated)));
}

Builder Builder::setUnlockedDeviceRequired(bool required) const
{
    return laterMemberObjectResult<Builder>(
            jni::callObjectMethod(*this, "setUnlockedDeviceRequired", flagSetterSignature, jboolean(required)));
}

Builder Builder::setIsStrongBoxBacked(bool strongBox) const
{
    return laterMemberObjectResult<Builder>(
            jni::callObjectMethod(*this, "setIsStrongBoxBacked", flagSetterSignature, jboolean(strongBox)));
}

KeyGenParameterSpec Builder::build() const
{
    return objectCallResult<KeyGenParameterSpec>(
            jni::callObjectMethod(*this, "build", "()Landroid/security/keystore/KeyGenParameterSpec;"));
}

java::lang::Class KeyInfo::javaClass()
{
    static java::lang::KeptClass keyInfo("android/security/keystore/KeyInfo", true);
    return keyInfo.get();
}

bool KeyInfo::isInsideSecureHardware() const
{
    return booleanCallResult(jni::callMethod<jboolean>(*this, "isInsideSecureHardware", "()Z"));
}

int KeyInfo::getSecurityLevel(bool *ok) const
{
    return laterMemberIntResult(jni::callMethod<jint>(*this, "getSecurityLevel", "()I"), ok);
}

bool KeyInfo::isUserAuthenticationRequired() const
{
    return booleanCallResult(jni::callMethod<jboolean>(*this, "isUserAuthenticationRequired", "()Z"));
}

bool KeyInfo::isInvalidatedByBiometricEnrollment() const
{
    return laterMemberBooleanResult(jni::callMethod<jboolean>(*this, "isInvalidatedByBiometricEnrollment", "()Z"));
}

namespace KeyProperties {

static const char className[] = "android/security/keystore/KeyProperties";

int PURPOSE_ENCRYPT(bool *ok)
{
    static std::atomic<int> kept{constantNotRead};
    return constantIntField(className, "PURPOSE_ENCRYPT", &kept, ok);
}

int PURPOSE_DECRYPT(bool *ok)
{
    static std::atomic<int> kept{constantNotRead};
    return constantIntField(className, "PURPOSE_DECRYPT", &kept, ok);
}

int AUTH_BIOMETRIC_STRONG(bool *ok)
{
    static std::atomic<int> kept{constantNotRead};
    return constantIntField(className, "AUTH_BIOMETRIC_STRONG", &kept, ok);
}

int AUTH_DEVICE_CREDENTIAL(bool *ok)
{
    static std::atomic<int> kept{constantNotRead};
    return constantIntField(className, "AUTH_DEVICE_CREDENTIAL", &kept, ok);
}

int SECURITY_LEVEL_SOFTWARE(bool *ok)
{
    static std::atomic<int> kept{constantNotRead};
    return constantIntField(className, "SECURITY_LEVEL_SOFTWARE", &kept, ok);
}

int SECURITY_LEVEL_TRUSTED_ENVIRONMENT(bool *ok)
{
    static std::atomic<int> kept{constantNotRead};
    return constantIntField(className, "SECURITY_LEVEL_TRUSTED_ENVIRONMENT", &kept, ok);
}

int SECURITY_LEVEL_STRONGBOX(bool *ok)
{
    static std::atomic<int> kept{constantNotRead};
    return constantIntField(className, "SECURITY_LEVEL_STRONGBOX", &kept, ok);
}

} // namespace KeyProperties

} // namespace keystore
} // namespace security
} // namespace android
} // namespace Pantrelle
