// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/javautil_p.h"

namespace Pantrelle {
namespace java {
namespace util {

java::lang::Object ArrayList::toArray() const
{
    return objectCallResult<java::lang::Object>(jni::callObjectMethod(*this, "toArray", "()[Ljava/lang/Object;"));
}

ArrayList Collections::list(const Enumeration &elements)
{
    return objectCallResult<ArrayList>(jni::callStaticObjectMethod(
            "java/util/Collections", "list", "(Ljava/util/Enumeration;)Ljava/util/ArrayList;", elements.object()));
}

Calendar Calendar::getInstance()
{
    return objectCallResult<Calendar>(jni::callStaticObjectMethod(
            "java/util/Calendar", "getInstance", "()Ljava/util/Calendar;"));
}

bool Calendar::add(int field, int amount) const
{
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
