// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/javavm_p.h"

#include "vm/classpath_p.h"
#include "vm/exceptiondescription_p.h"
#include "vm/probableprimes_p.h"
#include "vm/vmdiagnostics_p.h"
#include "vm/vmerrorlog_p.h"
#include "vm/vmoptions_p.h"
#include "vm/vmsignals_p.h"

#include <QtCore/qlogging.h>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace PantrelleHost {
namespace Internal {

__thread JNIEnv *t_jniEnvironment = nullptr;
bool jniChecking = false;

namespace {

using CreateJavaVM = jint(JNICALL *)(JavaVM **, void **, void *);

JavaVM *theVM = nullptr;
std::string startFailure;
pthread_key_t detachKey;

bool jniCheckingRequested()
{
    const char *value = std::getenv("PANTRELLE_HOST_CHECK_JNI");
    return value && std::strcmp(value, "1") == 0;
}

// Registers the "AndroidKeyStore" provider before any other Java code of the process runs.
void installHostClasses(JNIEnv *env)
{
    static const char className[] = "org/pantrelle/host/HostPlatform";
    jclass hostPlatform = env->FindClass(className);
    if (!hostPlatform) {
        env->ExceptionClear();
        reportLookupFailure(className, nullptr, nullptr);
        return;
    }
    jmethodID install = env->GetStaticMethodID(hostPlatform, "install", "()V");
    if (!install) {
        env->ExceptionClear();
        reportLookupFailure(className, "install", "()V");
    } else {
        env->CallStaticVoidMethod(hostPlatform, install);
        // A broken host, not an exception for a caller to handle: shown whatever the log says.
        if (env->ExceptionCheck())
            qCritical("Pantrelle host platform: org.pantrelle.host.HostPlatform.install() failed: %s",
                      qPrintable(takeExceptionDescription(env)));
    }
    env->DeleteLocalRef(hostPlatform);
}

struct VmStart
{
    std::string failure;
};

// The VM's library: that of the JDK named by $JAVA_HOME when it is set, else that of the system's
// default JDK (Debian's default-java), else the one the host was built against. Any JDK from 17
// on serves, of whatever architecture the process has.
std::string jvmLibrary()
{
    const char *javaHome = std::getenv("JAVA_HOME");
    if (javaHome && *javaHome)
        return std::string(javaHome) + "/lib/server/libjvm.so";
    const char defaultJdk[] = "/usr/lib/jvm/default-java/lib/server/libjvm.so";
    if (access(defaultJdk, R_OK) == 0)
        return defaultJdk;
    return PANTRELLE_HOST_JVM_LIBRARY;
}

// The launcher's reason for a thread of its own: the primordial thread's stack is small and its
// guard pages are not the VM's, so JNI_CreateJavaVM belongs on a thread made for it.
void *createVmThread(void *argument)
{
    auto *start = static_cast<VmStart *>(argument);

    const std::string libraryPath = jvmLibrary();
    void *library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        start->failure = "cannot load the JVM library " + libraryPath
            + " (set JAVA_HOME to a JDK 17 or later, or install openjdk-17-jdk-headless): " + dlerror();
        return nullptr;
    }
    auto createJavaVM = reinterpret_cast<CreateJavaVM>(dlsym(library, "JNI_CreateJavaVM"));
    if (!createJavaVM) {
        start->failure = "the JVM library " + libraryPath + " has no JNI_CreateJavaVM";
        return nullptr;
    }

    reportMissingClassPathEntries();
    const std::string classPathOption = "-Djava.class.path=" + classPath();
    const std::string errorFileOption = vmErrorFileOption();
    const std::string classArchive = classArchivePath();
    const std::string classArchiveOption = "-XX:SharedArchiveFile=" + classArchive;
    std::vector<JavaVMOption> options;
    options.push_back({const_cast<char *>(classPathOption.c_str()), nullptr});
    // Mapping the classes from the archive spares a VM loading and verifying each from its jar,
    // about a fifth of a short-lived process's time. A VM of another JDK, or one whose jar
    // changed since, cannot use it and starts as without it; that is no fault to report.
    if (access(classArchive.c_str(), R_OK) == 0) {
        options.push_back({const_cast<char *>(classArchiveOption.c_str()), nullptr});
        options.push_back({const_cast<char *>("-Xlog:cds*=off"), nullptr});
    }
    // The application owns the signals; the VM must not install handlers for them.
    options.push_back({const_cast<char *>("-Xrs"), nullptr});
    options.push_back({const_cast<char *>(errorFileOption.c_str()), nullptr});
    options.push_back({const_cast<char *>("vfprintf"), reinterpret_cast<void *>(&captureVmOutput)});
    if (jniChecking)
        options.push_back({const_cast<char *>("-Xcheck:jni"), nullptr});
    options.push_back({const_cast<char *>(compilerOption), nullptr});
    const std::vector<std::string> requested = requestedVmOptions();
    for (const std::string &option : requested)
        options.push_back({const_cast<char *>(option.c_str()), nullptr});

    JavaVMInitArgs arguments;
    arguments.version = JNI_VERSION_10;
    arguments.nOptions = static_cast<jint>(options.size());
    arguments.options = options.data();
    arguments.ignoreUnrecognized = JNI_FALSE;

    JavaVM *vm = nullptr;
    JNIEnv *env = nullptr;
    const jint result = createJavaVM(&vm, reinterpret_cast<void **>(&env), &arguments);
    if (result != JNI_OK) {
        start->failure = "JNI_CreateJavaVM failed with code " + std::to_string(result);
        if (!requested.empty())
            start->failure += std::string(" (with the options of ") + vmOptionsVariable + ")";
        return nullptr;
    }
    silenceVmOutputAtExit();
    if (prepareExceptionDescriptions(env))
        interceptExceptionDescriptions(vm);
    installHostClasses(env);
    keepVmSignalHandlers(env);
    registerProbablePrimes(env);
    vm->DetachCurrentThread();
    theVM = vm;
    return nullptr;
}

void detachThread(void *)
{
    t_jniEnvironment = nullptr;
    theVM->DetachCurrentThread();
}

void startVm()
{
    jniChecking = jniCheckingRequested();
    if (jniChecking)
        installExitCheck();

    VmStart start;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, createVmThread, &start) != 0)
        start.failure = "cannot create the thread that starts the Java VM";
    else
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    if (!theVM) {
        startFailure = start.failure;
        qCritical("Pantrelle host platform: no Java VM, every Java call will fail: %s", startFailure.c_str());
        return;
    }
    pthread_key_create(&detachKey, detachThread);
}

}

JavaVM *javaVM()
{
    // libstdc++'s call_once sets thread-local state and calls pthread_once even once done, and
    // Qt 6 code asks for the VM on each of its calls, as Qt's own answer is a plain read.
    static std::atomic<JavaVM *> started{nullptr};
    if (JavaVM *vm = started.load(std::memory_order_acquire))
        return vm;
    static std::once_flag starting;
    std::call_once(starting, startVm);
    started.store(theVM, std::memory_order_release);
    return theVM;
}

const std::string &vmStartFailure()
{
    javaVM();
    return startFailure;
}

JNIEnv *attachCurrentThread()
{
    JavaVM *vm = javaVM();
    if (!vm)
        return nullptr;
    JNIEnv *env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void **>(&env), JNI_VERSION_10) == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(reinterpret_cast<void **>(&env), nullptr) != JNI_OK) {
            qCritical("Pantrelle host platform: cannot attach a thread to the Java VM");
            return nullptr;
        }
        // Only threads attached here are detached; the key's destructor runs when the thread ends.
        pthread_setspecific(detachKey, vm);
    }
    t_jniEnvironment = env;
    return env;
}

}
}
