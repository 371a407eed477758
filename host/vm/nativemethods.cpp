// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/nativemethods_p.h"

#include "vm/membercache_p.h"
#include "vm/vmdiagnostics_p.h"

namespace PantrelleHost {
namespace Internal {

void registerNativeMethod(JNIEnv *env, const char *className, const JNINativeMethod &method)
{
    const MemberEntry *markRegistered =
        findMember(env, className, MemberKind::StaticMethod, "markRegistered", "()V");
    if (!markRegistered)
        return;
    if (env->RegisterNatives(markRegistered->owner->clazz, &method, 1) != JNI_OK) {
        env->ExceptionClear();
        reportLookupFailure(className, method.name, method.signature);
        return;
    }
    env->CallStaticVoidMethod(markRegistered->owner->clazz, markRegistered->method);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        reportLookupFailure(className, "markRegistered", "()V");
    }
}

}
}
