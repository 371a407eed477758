// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <QtCore/qcoreapplication_platform.h>

#include "qjnienvironment.h"

#include "vm/javavm_p.h"
#include "vm/membercache_p.h"
#include "vm/vmdiagnostics_p.h"

#include <mutex>

using namespace PantrelleHost::Internal;

namespace QNativeInterface {

QAndroidApplication::~QAndroidApplication() = default;

namespace {

// A local reference to what the static method of HostPlatform answers; null on any failure.
jobject callHostPlatform(JNIEnv *env, const char *method, const char *signature)
{
    const MemberEntry *member = env ? findMember(env, "org/pantrelle/host/HostPlatform", MemberKind::StaticMethod,
                                                 method, signature)
                                    : nullptr;
    if (!member)
        return nullptr;
    jobject result = env->CallStaticObjectMethod(member->owner->clazz, member->method);
    if (QJniEnvironment::checkAndClearExceptions(env) && result) {
        env->DeleteLocalRef(result);
        return nullptr;
    }
    return result;
}

} // namespace

// As on a device, the context is the activity while there is one and otherwise the context
// that the process still has (a device's service, the host's application).
jobject QAndroidApplication::context()
{
    // The host keeps one global reference to the context it last handed out, as Qt keeps the
    // context; it changes only when the context does.
    static std::mutex mutex;
    static jobject current = nullptr;

    JNIEnv *env = jniEnvironment();
    jobject context = callHostPlatform(env, "currentContext", "()Landroid/content/Context;");
    if (!context)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!current || !env->IsSameObject(current, context)) {
        deleteGlobalReference(env, current);
        current = newGlobalReference(env, context);
    }
    env->DeleteLocalRef(context);
    return current;
}

bool QAndroidApplication::isActivityContext()
{
    JNIEnv *env = jniEnvironment();
    jobject activity = callHostPlatform(env, "currentActivity", "()Landroid/app/Activity;");
    if (!activity)
        return false;
    env->DeleteLocalRef(activity);
    return true;
}

}
