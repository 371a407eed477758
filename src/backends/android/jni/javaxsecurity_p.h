// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVAXSECURITY_P_H
#define PANTRELLE_JAVAXSECURITY_P_H

#include "backends/android/jni/javalang_p.h"
#include "backends/android/jni/javasecurity_p.h"

#include <QString>

namespace Pantrelle {
namespace javax {
namespace security {

namespace auth {
namespace x500 {

class PANTRELLE_EXPORT X500Principal : public java::lang::Object
{
public:
    explicit X500Principal(const QString &name);
    X500Principal(const JniObject &object) : Object(object) {}
    X500Principal(jobject object) : Object(object) {}
};

} // namespace x500
} // namespace auth

namespace cert {

// Holds the java.security.cert.Certificate that a key store entry returns.
class PANTRELLE_EXPORT Certificate : public java::lang::Object
{
public:
    Certificate(const JniObject &object) : Object(object) {}
    Certificate(jobject object) : Object(object) {}

    java::security::PublicKey getPublicKey() const;
};

} // namespace cert

} // namespace security
} // namespace javax
} // namespace Pantrelle

#endif
