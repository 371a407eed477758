#ifndef PANTRELLE_JAVAUTIL_P_H
#define PANTRELLE_JAVAUTIL_P_H

#include "android/jni/javalang_p.h"

namespace Pantrelle {
namespace java {
namespace util {

class PANTRELLE_EXPORT Date : public java::lang::Object
{
public:
    Date(const JniObject &object) : Object(object) {}
    Date(jobject object) : Object(object) {}
};

class PANTRELLE_EXPORT Calendar : public java::lang::Object
{
public:
    Calendar(const JniObject &object) : Object(object) {}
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
