// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <QtCore/qcoreapplication_platform.h>

#include "qjnienvironment.h"

#include "javavm_p.h"
#include "membercache_p.h"
#include "vmdiagnostics_p.h"

#include <mutex>

using namespace PantrelleHost::Internal;

namespace QNativeInterface {

QAndroidApplication::~QAndroidApplication() = default;

jobject QAndroidApplication::context()
{
    // The host keeps one global reference to the activity it last handed out, as Qt keeps the
    // context; it changes only when the activity does.
    static std::mutex mutex;
    static jobject current = nullptr;

    JNIEnv *env = jniEnvironment();
    const MemberEntry *currentActivity = env ? findMember(env, "org/pantrelle/host/HostPlatform",
                                                          MemberKind::StaticMethod, "currentActivity",
                                                          "()Landroid/app/Activity;")
                                             : nullptr;
    if (!currentActivity)
        return nullptr;
    jobject activity = env->CallStaticObjectMethod(currentActivity->owner->clazz, currentActivity->method);
    if (QJniEnvironment::checkAndClearExceptions(env) || !activity) {
        if (activity)
            env->DeleteLocalRef(activity);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!current || !env->IsSameObject(current, activity)) {
        deleteGlobalReference(env, current);
        current = newGlobalReference(env, activity);
    }
    env->DeleteLocalRef(activity);
    return current;
}

// The host has no services, so its context is always the activity.
bool QAndroidApplication::isActivityContext()
{
    return true;
}

}
