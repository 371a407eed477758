// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/javamath_p.h"

namespace Pantrelle {
namespace java {
namespace math {

int BigInteger::bitLength() const
{
    return intCallResult(jni::callMethod<jint>(*this, "bitLength", "()I"));
}

} // namespace math
} // namespace java
} // namespace Pantrelle
