// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVAMATH_P_H
#define PANTRELLE_JAVAMATH_P_H

#include "backends/android/jni/javalang_p.h"

namespace Pantrelle {
namespace java {
namespace math {

class PANTRELLE_EXPORT BigInteger : public java::lang::Object
{
public:
    BigInteger(const JniObject &object) : Object(object) {}
    BigInteger(jobject object) : Object(object) {}

    int bitLength() const;

    static BigInteger ONE;
};

} // namespace math
} // namespace java
} // namespace Pantrelle

#endif
