// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ANDROIDSECURITYKEYSTORE_P_H
#define PANTRELLE_ANDROIDSECURITYKEYSTORE_P_H

#include "backends/android/jni/javalang_p.h"
#include "backends/android/jni/javasecurity_p.h"

#include <QString>
#include <QStringList>

namespace Pantrelle {
namespace android {
namespace security {
namespace keystore {

// The class arrived with API 23; below it every creating call leaves an invalid wrapper, with
// NoClassDefFoundError as the cleared exception. A setter of a later level gives an invalid
// builder with NoSuchMethodError.
class PANTRELLE_EXPORT KeyGenParameterSpec : public java::security::spec::AlgorithmParameterSpec
{
public:
    // Each setter returns the builder that the Java setter returned.
    class PANTRELLE_EXPORT Builder : public java::lang::Object
    {
    public:
        Builder(const QString &keystoreAlias, int purposes);
        Builder(const JniObject &object) : Object(object) {}
        Builder(jobject object) : Object(object) {}

        Builder setKeySize(int keySize) const;
        Builder setBlockModes(const QStringList &blockModes) const;
        Builder setEncryptionPaddings(const QStringList &paddings) const;
        Builder setUserAuthenticationRequired(bool required) const;
        // Deprecated with API 30, which has setUserAuthenticationParameters instead.
        Builder setUserAuthenticationValidityDurationSeconds(int seconds) const;
        Builder setUserAuthenticationParameters(int timeoutSeconds, int authenticators) const;
        Builder setInvalidatedByBiometricEnrollment(bool invalidated) const;
        Builder setUnlockedDeviceRequired(bool required) const;
        Builder setIsStrongBoxBacked(bool strongBox) const;
        KeyGenParameterSpec build() const;
    };

    KeyGenParameterSpec(const JniObject &object) : AlgorithmParameterSpec(object) {}
    KeyGenParameterSpec(jobject object) : AlgorithmParameterSpec(object) {}
};

// What the key store says of one of its keys, as a key factory's getKeySpec gives it.
class PANTRELLE_EXPORT KeyInfo : public java::lang::Object
{
public:
    KeyInfo(const JniObject &object) : Object(object) {}
    KeyInfo(jobject object) : Object(object) {}

    // The class to hand to getKeySpec; invalid below API 23.
    static java::lang::Class javaClass();

    bool isInsideSecureHardware() const;
    // API 31 on; *ok is false below.
    int getSecurityLevel(bool *ok) const;
    bool isUserAuthenticationRequired() const;
    // API 24 on; false below.
    bool isInvalidatedByBiometricEnrollment() const;
};

// The constants of android.security.keystore.KeyProperties, read from the platform when they are
// needed: the class arrived with API 23 and some of its fields later, so none is read at load.
// Each is -1 with *ok false where the device lacks it.
namespace KeyProperties {
PANTRELLE_EXPORT int PURPOSE_ENCRYPT(bool *ok = nullptr);
PANTRELLE_EXPORT int PURPOSE_DECRYPT(bool *ok = nullptr);
PANTRELLE_EXPORT int AUTH_BIOMETRIC_STRONG(bool *ok = nullptr);
PANTRELLE_EXPORT int AUTH_DEVICE_CREDENTIAL(bool *ok = nullptr);
PANTRELLE_EXPORT int SECURITY_LEVEL_SOFTWARE(bool *ok = nullptr);
PANTRELLE_EXPORT int SECURITY_LEVEL_TRUSTED_ENVIRONMENT(bool *ok = nullptr);
PANTRELLE_EXPORT int SECURITY_LEVEL_STRONGBOX(bool *ok = nullptr);
} // namespace KeyProperties

} // namespace keystore
} // namespace security
} // namespace android
} // namespace Pantrelle

#endif
