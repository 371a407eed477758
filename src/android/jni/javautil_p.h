// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVAUTIL_P_H
#define PANTRELLE_JAVAUTIL_P_H

#include "android/jni/javalang_p.h"

namespace Pantrelle {
namespace java {
namespace util {

class PANTRELLE_EXPORT Date : public java::lang::Object
{
public:
    Date(const QAndroidJniObject &object) : Object(object) {}
    Date(jobject object) : Object(object) {}
};

class PANTRELLE_EXPORT Calendar : public java::lang::Object
{
public:
    Calendar(const QAndroidJniObject &object) : Object(object) {}
    Calendar(jobject object) : Object(object) {}

    static Calendar getInstance();
    bool add(int field, int amount) const;
    Date getTime() const;

    static int YEAR;
};

} // namespace util
} // namespace java
} // namespace Pantrelle

#endif
