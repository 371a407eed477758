// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ANDROIDSECURITY_P_H
#define PANTRELLE_ANDROIDSECURITY_P_H

#include "backends/android/jni/androidcontent_p.h"
#include "backends/android/jni/javalang_p.h"
#include "backends/android/jni/javamath_p.h"
#include "backends/android/jni/javasecurity_p.h"
#include "backends/android/jni/javautil_p.h"
#include "backends/android/jni/javaxsecurity_p.h"

#include <QString>

namespace Pantrelle {
namespace android {
namespace security {

class PANTRELLE_EXPORT KeyPairGeneratorSpec : public java::security::spec::AlgorithmParameterSpec
{
public:
    // Each setter returns the builder that the Java setter returned; the one it was called on
    // is left as it was.
    class PANTRELLE_EXPORT Builder : public java::lang::Object
    {
    public:
        // Takes a Context: a plain JniObject would be adopted as a builder instead.
        explicit Builder(const android::content::Context &context);
        Builder(const JniObject &object) : Object(object) {}
        Builder(jobject object) : Object(object) {}

        Builder setAlias(const QString &alias) const;
        Builder setSubject(const javax::security::auth::x500::X500Principal &subject) const;
        Builder setSerialNumber(const java::math::BigInteger &serialNumber) const;
        Builder setStartDate(const java::util::Date &startDate) const;
        Builder setEndDate(const java::util::Date &endDate) const;
        KeyPairGeneratorSpec build() const;
    };

    KeyPairGeneratorSpec(const JniObject &object) : AlgorithmParameterSpec(object) {}
    KeyPairGeneratorSpec(jobject object) : AlgorithmParameterSpec(object) {}
};

} // namespace security
} // namespace android
} // namespace Pantrelle

#endif
