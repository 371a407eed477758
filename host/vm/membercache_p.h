// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_MEMBERCACHE_P_H
#define PANTRELLEHOST_MEMBERCACHE_P_H

#include <jni.h>

#include <cstddef>
#include <string>

namespace PantrelleHost {
namespace Internal {

// A loaded class, held by a global reference for the life of the process. There is one entry per
// class, so an entry's address identifies the class.
struct ClassEntry
{
    std::size_t hash;
    std::string name; // JNI form, "java/lang/String"
    jclass clazz;
};

enum class MemberKind : unsigned char { Method, StaticMethod, Field, StaticField };

struct MemberEntry
{
    std::size_t hash;
    const ClassEntry *owner;
    MemberKind kind;
    std::string name;
    std::string signature;
    union {
        jmethodID method;
        jfieldID field;
    };
};

// Each lookup reports a missing class or member (critical message, counted), clears the Java error
// it raised and answers null.
const ClassEntry *findClass(JNIEnv *env, const char *className);
// As findClass, but a missing class is an answer, not an error.
const ClassEntry *findClassIfAvailable(JNIEnv *env, const char *className);
const ClassEntry *classEntry(JNIEnv *env, jclass clazz);
const ClassEntry *classOf(JNIEnv *env, jobject object);
const MemberEntry *findMember(JNIEnv *env, const ClassEntry *owner, MemberKind kind, const char *name,
                              const char *signature);
// As above, for a class named as FindClass takes it; repeated calls skip the class lookup.
const MemberEntry *findMember(JNIEnv *env, const char *className, MemberKind kind, const char *name,
                              const char *signature);

}
}

#endif
