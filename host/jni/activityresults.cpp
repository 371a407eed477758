// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jni/activityresults_p.h"

#include "vm/membercache_p.h"
#include "vm/vmdiagnostics_p.h"

#include <QtCore/qlogging.h>

#include <map>
#include <mutex>

namespace PantrelleHost {
namespace Internal {

namespace {

const char hostPlatformClass[] = "org/pantrelle/host/HostPlatform";

struct Destination
{
    ActivityResultListener *listener;
    int requestCode;
};

// Held while a result is delivered, as Qt holds its listeners' lock, so that a receiver destroyed
// on another thread meanwhile waits for its handler to return.
std::mutex destinationsMutex;
std::map<int, Destination> destinations;
int lastGlobalCode = 0;
// Whether a handler runs on this thread: Qt's lock is not recursive, so a receiver destroyed
// inside a handler hangs the application on a device.
thread_local bool delivering = false;

void JNICALL deliverActivityResult(JNIEnv *, jclass, jint globalCode, jint resultCode, jobject data)
{
    const std::lock_guard<std::mutex> lock(destinationsMutex);
    const auto found = destinations.find(globalCode);
    if (found == destinations.end())
        return;
    delivering = true;
    found->second.listener->activityResult(found->second.requestCode, resultCode, data);
    delivering = false;
}

void registerDelivery(JNIEnv *env)
{
    const ClassEntry *hostPlatform = findClass(env, hostPlatformClass);
    if (!hostPlatform)
        return;
    static const JNINativeMethod deliver = {const_cast<char *>("deliverActivityResult"),
                                            const_cast<char *>("(IILandroid/content/Intent;)V"),
                                            reinterpret_cast<void *>(&deliverActivityResult)};
    if (env->RegisterNatives(hostPlatform->clazz, &deliver, 1) != JNI_OK) {
        env->ExceptionClear();
        reportLookupFailure(hostPlatformClass, "deliverActivityResult", "(IILandroid/content/Intent;)V");
    }
}

} // namespace

int globalRequestCode(JNIEnv *env, ActivityResultListener *listener, int requestCode)
{
    static std::once_flag registered;
    std::call_once(registered, [env] { registerDelivery(env); });

    const std::lock_guard<std::mutex> lock(destinationsMutex);
    for (const auto &entry : destinations) {
        if (entry.second.listener == listener && entry.second.requestCode == requestCode)
            return entry.first;
    }
    destinations.emplace(++lastGlobalCode, Destination{listener, requestCode});
    return lastGlobalCode;
}

void stopListening(ActivityResultListener *listener)
{
    if (delivering)
        qFatal("An activity result receiver was destroyed inside a handleActivityResult(), which "
               "deadlocks under Qt");
    const std::lock_guard<std::mutex> lock(destinationsMutex);
    for (auto entry = destinations.begin(); entry != destinations.end();) {
        if (entry->second.listener == listener)
            entry = destinations.erase(entry);
        else
            ++entry;
    }
}

} // namespace Internal
} // namespace PantrelleHost
