// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVAUTIL_P_H
#define PANTRELLE_JAVAUTIL_P_H

#include "backends/android/jni/javalang_p.h"

namespace Pantrelle {
namespace java {
namespace util {

class PANTRELLE_EXPORT Date : public java::lang::Object
{
public:
    Date(const JniObject &object) : Object(object) {}
    Date(jobject object) : Object(object) {}
};

class PANTRELLE_EXPORT Enumeration : public java::lang::Object
{
public:
    Enumeration(const JniObject &object) : Object(object) {}
    Enumeration(jobject object) : Object(object) {}
};

class PANTRELLE_EXPORT ArrayList : public java::lang::Object
{
public:
    ArrayList(const JniObject &object) : Object(object) {}
    ArrayList(jobject object) : Object(object) {}

    // The elements as a Java Object[]; invalid when the Java call threw.
    java::lang::Object toArray() const;
};

class PANTRELLE_EXPORT Collections : public java::lang::Object
{
public:
    // Every element that elements still gives, in its order.
    static ArrayList list(const Enumeration &elements);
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
