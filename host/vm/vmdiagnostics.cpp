// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/vmdiagnostics_p.h"

#include <QtCore/qlogging.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace PantrelleHost {
namespace Internal {

namespace {

std::mutex outputMutex;
// Never destroyed: VM threads may still print while the process exits.
std::string &vmOutput()
{
    static auto *output = new std::string;
    return *output;
}
std::atomic<bool> processExiting{false};
std::atomic<int> lookupFailureCount{0};
std::atomic<int> globalReferenceCount{0};

bool hasCheckerComplaint(const std::string &output)
{
    for (const char *marker : {"WARNING", "FATAL ERROR"}) {
        const std::string pattern = marker;
        if (output.compare(0, pattern.size(), pattern) == 0 || output.find("\n" + pattern) != std::string::npos)
            return true;
    }
    return false;
}

void checkAtExit()
{
    const std::string output = capturedVmOutput();
    const int failures = lookupFailures();
    if (hasCheckerComplaint(output)) {
        fprintf(stderr, "Pantrelle host platform: the Java VM reported JNI misuse (see its WARNING above); "
                        "failing the process.\n");
    } else if (failures > 0) {
        fprintf(stderr, "Pantrelle host platform: %d lookup(s) of a Java class, method or field failed; "
                        "failing the process.\n", failures);
    } else {
        return;
    }
    // _exit, because exit() is already under way; what the program printed must not be lost.
    fflush(nullptr);
    _exit(1);
}

}

// The VM would print to stdout; stderr keeps its messages apart from a program's output.
jint JNICALL captureVmOutput(FILE *, const char *format, va_list args)
{
    // While the process exits, the VM's threads run on as its library tears down its own tables,
    // and the JNI checker's periodic signal check then reports handlers that nothing changed.
    if (processExiting.load(std::memory_order_relaxed))
        return 0;
    va_list measureArgs;
    va_copy(measureArgs, args);
    const int length = vsnprintf(nullptr, 0, format, measureArgs);
    va_end(measureArgs);
    if (length < 0)
        return length;
    std::string text(static_cast<size_t>(length), '\0');
    vsnprintf(&text[0], text.size() + 1, format, args);
    {
        std::lock_guard<std::mutex> lock(outputMutex);
        vmOutput() += text;
    }
    fwrite(text.data(), 1, text.size(), stderr);
    return length;
}

std::string capturedVmOutput()
{
    std::lock_guard<std::mutex> lock(outputMutex);
    return vmOutput();
}

void reportLookupFailure(const char *className, const char *memberName, const char *signature)
{
    lookupFailureCount.fetch_add(1, std::memory_order_relaxed);
    if (memberName)
        qCritical("Java lookup failed: class %s has no member %s with signature %s", className, memberName,
                  signature);
    else
        qCritical("Java lookup failed: class %s not found", className);
}

int lookupFailures()
{
    return lookupFailureCount.load(std::memory_order_relaxed);
}

void resetDiagnostics()
{
    lookupFailureCount.store(0, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(outputMutex);
    vmOutput().clear();
}

jobject newGlobalReference(JNIEnv *env, jobject object)
{
    jobject global = env->NewGlobalRef(object);
    if (global)
        globalReferenceCount.fetch_add(1, std::memory_order_relaxed);
    return global;
}

void deleteGlobalReference(JNIEnv *env, jobject object)
{
    if (!object)
        return;
    env->DeleteGlobalRef(object);
    globalReferenceCount.fetch_sub(1, std::memory_order_relaxed);
}

int globalReferences()
{
    return globalReferenceCount.load(std::memory_order_relaxed);
}

void installExitCheck()
{
    std::atexit(checkAtExit);
}

void silenceVmOutputAtExit()
{
    std::atexit([] { processExiting.store(true, std::memory_order_relaxed); });
}

}
}
