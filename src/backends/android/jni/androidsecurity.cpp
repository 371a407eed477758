// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/androidsecurity_p.h"

namespace Pantrelle {
namespace android {
namespace security {

using Builder = KeyPairGeneratorSpec::Builder;

Builder::Builder(const android::content::Context &context)
    : Object(jni::newObject("android/security/KeyPairGeneratorSpec$Builder", "(Landroid/content/Context;)V",
                               context.object()))
{
    handleExceptions();
}

Builder Builder::setAlias(const QString &alias) const
{
    return objectCallResult<Builder>(jni::callObjectMethod(*this, 
            "setAlias", "(Ljava/lang/String;)Landroid/security/KeyPairGeneratorSpec$Builder;",
            JniObject::fromString(alias).object()));
}

Builder Builder::setSubject(const javax::security::auth::x500::X500Principal &subject) const
{
    return objectCallResult<Builder>(jni::callObjectMethod(*this, 
            "setSubject",
            "(Ljavax/security/auth/x500/X500Principal;)Landroid/security/KeyPairGeneratorSpec$Builder;",
            subject.object()));
}

Builder Builder::setSerialNumber(const java::math::BigInteger &serialNumber) const
{
    return objectCallResult<Builder>(jni::callObjectMethod(*this, 
            "setSerialNumber", "(Ljava/math/BigInteger;)Landroid/security/KeyPairGeneratorSpec$Builder;",
            serialNumber.object()));
}

// Start and end date share one signature.
static const char dateSetterSignature[] = "(Ljava/util/Date;)Landroid/security/KeyPairGeneratorSpec$Builder;";

Builder Builder::setStartDate(const java::util::Date &startDate) const
{
    return objectCallResult<Builder>(jni::callObjectMethod(*this, "setStartDate", dateSetterSignature, startDate.object()));
}

Builder Builder::setEndDate(const java::util::Date &endDate) const
{
    return objectCallResult<Builder>(jni::callObjectMethod(*this, "setEndDate", dateSetterSignature, endDate.object()));
}

KeyPairGeneratorSpec Builder::build() const
{
    return objectCallResult<KeyPairGeneratorSpec>(
            jni::callObjectMethod(*this, "build", "()Landroid/security/KeyPairGeneratorSpec;"));
}

} // namespace security
} // namespace android
} // namespace Pantrelle
