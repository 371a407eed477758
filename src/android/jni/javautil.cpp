// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/jni/javautil_p.h"

namespace Pantrelle {
namespace java {
namespace util {

bool Enumeration::hasMoreElements(bool *ok) const
{
    // The value means nothing if the call threw, so the exception test comes before its use. ok
    // must not be null: false with ok set is the end, false with ok unset a failure.
    const jboolean more = jni::callMethod<jboolean>(*this, "hasMoreElements", "()Z");
    *ok = java::lang::Object::handleExceptions();
    return *ok && more;
}

java::lang::Object Enumeration::nextElement() const
{
    // Java throws past the last element, so ask hasMoreElements() first.
    return objectCallResult<java::lang::Object>(jni::callObjectMethod(*this, "nextElement", "()Ljava/lang/Object;"));
}

Calendar Calendar::getInstance()
{
    return objectCallResult<Calendar>(jni::callStaticObjectMethod(
            "java/util/Calendar", "getInstance", "()Ljava/util/Calendar;"));
}

bool Calendar::add(int field, int amount) const
{
    // Changes the calendar in place, so getTime() afterwards gives the shifted date. A negative
    // amount goes back.
    jni::callMethod<void>(*this, "add", "(II)V", jint(field), jint(amount));
    return voidCallResult();
}

Date Calendar::getTime() const
{
    return objectCallResult<Date>(jni::callObjectMethod(*this, "getTime", "()Ljava/util/Date;"));
}

} // namespace util
} // namespace java
} // namespace Pantrelle
