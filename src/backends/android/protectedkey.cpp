// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/protectedkey_p.h"

#include "backends/android/androidkeystore_p.h"
#include "backends/android/jni/androidsecuritykeystore_p.h"

namespace Pantrelle {

namespace keystore = android::security::keystore;

namespace {

constexpr int aesKeyBits = 256;

struct KeyParameters
{
    ProtectedKeyGeneration::Outcome outcome = ProtectedKeyGeneration::Failed;
    keystore::KeyGenParameterSpec parameters = keystore::KeyGenParameterSpec(nullptr);
};

// Each setter that the device lacks leaves an invalid builder, and only a missing class or member
// makes these setters fail: the level that brought it is what the device lacks.
KeyParameters keyParameters(const QString &alias, Protections protections, int validitySeconds, bool strongBox)
{
    KeyParameters result;
    keystore::KeyGenParameterSpec::Builder builder(alias, keystore::KeyProperties::PURPOSE_ENCRYPT()
                                                              | keystore::KeyProperties::PURPOSE_DECRYPT());
    if (!builder.isValid()) {
        result.outcome = ProtectedKeyGeneration::NeedsApi23;
        return result;
    }
    builder = builder.setKeySize(aesKeyBits)
                      .setBlockModes({QStringLiteral("GCM")})
                      .setEncryptionPaddings({QStringLiteral("NoPadding")});
    if (protections & UserAuthentication) {
        const keystore::KeyGenParameterSpec::Builder required = builder.setUserAuthenticationRequired(true);
        // API 30 replaced the duration alone with one that names the authenticators. A key bound
        // to the biometric enrolment takes a strong biometric only: the device credential would
        // open it whatever the enrolment.
        const int authenticators = (protections & InvalidatedByBiometricEnrollment)
                ? keystore::KeyProperties::AUTH_BIOMETRIC_STRONG()
                : keystore::KeyProperties::AUTH_DEVICE_CREDENTIAL() | keystore::KeyProperties::AUTH_BIOMETRIC_STRONG();
        builder = required.setUserAuthenticationParameters(validitySeconds, authenticators);
        if (!builder.isValid()) {
            // Before API 30 only keys for each use, which a job cannot use, are bound to the
            // enrolment; a key with a validity would quietly outlive it.
            if (protections & InvalidatedByBiometricEnrollment) {
                result.outcome = ProtectedKeyGeneration::NeedsApi30;
                return result;
            }
            builder = required.setUserAuthenticationValidityDurationSeconds(validitySeconds);
        }
        // Android invalidates such keys on a new enrolment unless told otherwise; API 23 has no
        // say, and there a key with a validity outlives enrolments.
        const keystore::KeyGenParameterSpec::Builder enrolment =
                builder.setInvalidatedByBiometricEnrollment(protections.testFlag(InvalidatedByBiometricEnrollment));
        if (enrolment.isValid())
            builder = enrolment;
    }
    if (protections & UnlockedDevice) {
        builder = builder.setUnlockedDeviceRequired(true);
        if (!builder.isValid()) {
            result.outcome = ProtectedKeyGeneration::NeedsApi28;
            return result;
        }
    }
    if (strongBox) {
        builder = builder.setIsStrongBoxBacked(true);
        if (!builder.isValid()) {
            result.outcome = ProtectedKeyGeneration::NeedsApi28;
            return result;
        }
    }
    result.parameters = builder.build();
    result.outcome = result.parameters.isValid() ? ProtectedKeyGeneration::Generated : ProtectedKeyGeneration::Failed;
    return result;
}

ProtectedKeyGeneration generate(const QString &alias, Protections protections, int validitySeconds, bool strongBox)
{
    ProtectedKeyGeneration generation;
    const KeyParameters made = keyParameters(alias, protections, validitySeconds, strongBox);
    if (made.outcome != ProtectedKeyGeneration::Generated) {
        generation.outcome = made.outcome;
        return generation;
    }
    const javax::crypto::KeyGenerator generator =
            javax::crypto::KeyGenerator::getInstance(QStringLiteral("AES"), androidKeyStoreName());
    if (!generator.isValid()) {
        generation.outcome = ProtectedKeyGeneration::GeneratorUnavailable;
        return generation;
    }
    if (!generator.init(made.parameters)) {
        generation.failure = lastKeyStoreFailure();
        return generation;
    }
    generation.key = generator.generateKey();
    if (!generation.key.isValid()) {
        generation.failure = lastKeyStoreFailure();
        return generation;
    }
    generation.outcome = ProtectedKeyGeneration::Generated;
    generation.inStrongBox = strongBox;
    return generation;
}

SecurityLevel securityLevelOf(const keystore::KeyInfo &info)
{
    bool known = false;
    const int level = info.getSecurityLevel(&known);
    if (known) {
        if (level == keystore::KeyProperties::SECURITY_LEVEL_STRONGBOX())
            return StrongBoxSecurityLevel;
        if (level == keystore::KeyProperties::SECURITY_LEVEL_TRUSTED_ENVIRONMENT())
            return TrustedEnvironmentSecurityLevel;
        if (level == keystore::KeyProperties::SECURITY_LEVEL_SOFTWARE())
            return SoftwareSecurityLevel;
    }
    // Before API 31, and for the levels that say only "secure" or nothing.
    return info.isInsideSecureHardware() ? TrustedEnvironmentSecurityLevel : SoftwareSecurityLevel;
}

EntrySecurity securityOf(const keystore::KeyInfo &info, Protections madeWith)
{
    EntrySecurity security;
    if (!info.isValid())
        return security;
    security.level = securityLevelOf(info);
    // Before API 31 KeyInfo says only "secure hardware"; the write that has just made the key in
    // the StrongBox knows more.
    if (security.level == TrustedEnvironmentSecurityLevel && (madeWith & StrongBox))
        security.level = StrongBoxSecurityLevel;
    if (security.level == StrongBoxSecurityLevel)
        security.protections |= StrongBox;
    if (info.isUserAuthenticationRequired()) {
        security.protections |= UserAuthentication;
        if (info.isInvalidatedByBiometricEnrollment())
            security.protections |= InvalidatedByBiometricEnrollment;
    }
    security.protections |= madeWith & UnlockedDevice;
    return security;
}

} // namespace

ProtectedKeyGeneration generateProtectedKey(const QString &alias, Protections protections, int validitySeconds)
{
    ProtectedKeyGeneration generation = generate(alias, protections, validitySeconds, protections & StrongBox);
    // The StrongBox is preferred, not required: its absence is no reason to store nothing.
    if (generation.outcome == ProtectedKeyGeneration::Failed
        && generation.failure == KeyStoreFailure::StrongBoxUnavailable)
        generation = generate(alias, protections, validitySeconds, false);
    return generation;
}

bool isSecretKeyEntry(const java::security::KeyStore::Entry &entry)
{
    return java::security::KeyStore::SecretKeyEntry::javaClass().isInstance(entry);
}

EntrySecurity protectedKeySecurity(const javax::crypto::SecretKey &key, Protections madeWith)
{
    const java::lang::Class infoClass = keystore::KeyInfo::javaClass();
    if (!infoClass.isValid())
        return EntrySecurity();
    const javax::crypto::SecretKeyFactory factory =
            javax::crypto::SecretKeyFactory::getInstance(QStringLiteral("AES"), androidKeyStoreName());
    return securityOf(keystore::KeyInfo(factory.getKeySpec(key, infoClass)), madeWith);
}

EntrySecurity keyPairSecurity(const java::security::KeyStore &keyStore, const java::security::PrivateKey &key)
{
    if (!keyStore.getProvider().getService(QStringLiteral("KeyFactory"), QStringLiteral("RSA")).isValid())
        return EntrySecurity();
    const java::lang::Class infoClass = keystore::KeyInfo::javaClass();
    if (!infoClass.isValid())
        return EntrySecurity();
    const java::security::KeyFactory factory =
            java::security::KeyFactory::getInstance(QStringLiteral("RSA"), androidKeyStoreName());
    return securityOf(keystore::KeyInfo(factory.getKeySpec(key, infoClass)), NoProtection);
}

} // namespace Pantrelle
