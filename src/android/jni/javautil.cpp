// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/jni/javautil_p.h"

namespace Pantrelle {
namespace java {
namespace util {

bool Enumeration::hasMoreElements(bool *ok) const
{
    const jboolean more = callMethod<jboolean>("hasMoreElements", "()Z");
    *ok = java::lang::Object::handleExceptions();
    return *ok && more;
}

java::lang::Object Enumeration::nextElement() const
{
    return objectCallResult<java::lang::Object>(callObjectMethod("nextElement", "()Ljava/lang/Object;"));
}

Calendar Calendar::getInstance()
{
    return objectCallResult<Calendar>(QAndroidJniObject::callStaticObjectMethod(
            "java/util/Calendar", "getInstance", "()Ljava/util/Calendar;"));
}

bool Calendar::add(int field, int amount) const
{
    callMethod<void>("add", "(II)V", jint(field), jint(amount));
    return voidCallResult();
}

Date Calendar::getTime() const
{
    return objectCallResult<Date>(callObjectMethod("getTime", "()Ljava/util/Date;"));
}

} // namespace util
} // namespace java
} // namespace Pantrelle
