// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// The four Java constants, in one translation unit so that they are read in this order during
// the library's static initialisation, before any job can run. The platform's values are taken
// as they come: nothing is tested here.
#include "backends/android/jni/javamath_p.h"
#include "backends/android/jni/javautil_p.h"
#include "backends/android/jni/javaxcrypto_p.h"

namespace Pantrelle {

java::math::BigInteger java::math::BigInteger::ONE =
        JniObject::getStaticObjectField("java/math/BigInteger", "ONE", "Ljava/math/BigInteger;");
int java::util::Calendar::YEAR = JniObject::getStaticField<jint>("java/util/Calendar", "YEAR");
int javax::crypto::Cipher::DECRYPT_MODE = JniObject::getStaticField<jint>("javax/crypto/Cipher", "DECRYPT_MODE");
int javax::crypto::Cipher::ENCRYPT_MODE = JniObject::getStaticField<jint>("javax/crypto/Cipher", "ENCRYPT_MODE");

} // namespace Pantrelle
