#include "android/jni/javautil_p.h"

namespace Pantrelle {
namespace java {
namespace util {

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
