// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/javaxsecurity_p.h"

namespace Pantrelle {
namespace javax {
namespace security {

auth::x500::X500Principal::X500Principal(const QString &name)
    : Object(jni::newObject("javax/security/auth/x500/X500Principal", "(Ljava/lang/String;)V",
                               JniObject::fromString(name).object()))
{
    handleExceptions();
}

java::security::PublicKey cert::Certificate::getPublicKey() const
{
    return objectCallResult<java::security::PublicKey>(
            jni::callObjectMethod(*this, "getPublicKey", "()Ljava/security/PublicKey;"));
}

} // namespace security
} // namespace javax
} // namespace Pantrelle
