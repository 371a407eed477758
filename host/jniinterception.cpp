// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jniinterception_p.h"

#include "exceptiondescription_p.h"
#include "faultinjection_p.h"
#include "javavm_p.h"

#include <QtCore/qlogging.h>

#include <jvmti.h>

#include <cstdarg>
#include <mutex>
#include <string>

namespace PantrelleHost {
namespace Internal {

namespace {

jvmtiEnv *theJvmti = nullptr;
// The VM's own entries, to which every call goes on unless a rule makes it fail.
JNINativeInterface_ vmFunctions;

// "Ljava/lang/String;" -> "java/lang/String"; arrays keep their descriptor.
std::string jniClassName(jclass clazz)
{
    char *signature = nullptr;
    if (!clazz || theJvmti->GetClassSignature(clazz, &signature, nullptr) != JVMTI_ERROR_NONE)
        return std::string();
    std::string name = signature;
    theJvmti->Deallocate(reinterpret_cast<unsigned char *>(signature));
    if (name.size() > 2 && name.front() == 'L' && name.back() == ';')
        name = name.substr(1, name.size() - 2);
    return name;
}

// The class is the static member's or the constructed one's; for an instance call, the object's.
bool injected(JNIEnv *env, jclass clazz, jobject object, jmethodID method)
{
    if (__builtin_expect(injectionRuleCount.load(std::memory_order_relaxed) == 0, 1))
        return false;
    char *name = nullptr;
    char *signature = nullptr;
    if (!method || theJvmti->GetMethodName(method, &name, &signature, nullptr) != JVMTI_ERROR_NONE)
        return false;
    std::string className;
    if (clazz) {
        className = jniClassName(clazz);
    } else if (object) {
        jclass objectClass = vmFunctions.GetObjectClass(env, object);
        className = jniClassName(objectClass);
        vmFunctions.DeleteLocalRef(env, objectClass);
    }
    const bool raised =
        raiseMatchingInjectedException(env, className.empty() ? nullptr : className.c_str(), name, signature);
    theJvmti->Deallocate(reinterpret_cast<unsigned char *>(name));
    theJvmti->Deallocate(reinterpret_cast<unsigned char *>(signature));
    return raised;
}

#define PANTRELLE_HOST_INTERCEPT(Type, Result)                                                              \
    Result JNICALL call##Type##MethodV(JNIEnv *env, jobject object, jmethodID method, va_list args)         \
    {                                                                                                       \
        if (injected(env, nullptr, object, method))                                                         \
            return Result();                                                                                \
        return vmFunctions.Call##Type##MethodV(env, object, method, args);                                  \
    }                                                                                                       \
    Result JNICALL call##Type##Method(JNIEnv *env, jobject object, jmethodID method, ...)                   \
    {                                                                                                       \
        va_list args;                                                                                       \
        va_start(args, method);                                                                             \
        const Result result = call##Type##MethodV(env, object, method, args);                               \
        va_end(args);                                                                                       \
        return result;                                                                                      \
    }                                                                                                       \
    Result JNICALL call##Type##MethodA(JNIEnv *env, jobject object, jmethodID method, const jvalue *args)   \
    {                                                                                                       \
        if (injected(env, nullptr, object, method))                                                         \
            return Result();                                                                                \
        return vmFunctions.Call##Type##MethodA(env, object, method, args);                                  \
    }                                                                                                       \
    Result JNICALL callStatic##Type##MethodV(JNIEnv *env, jclass clazz, jmethodID method, va_list args)     \
    {                                                                                                       \
        if (injected(env, clazz, nullptr, method))                                                          \
            return Result();                                                                                \
        return vmFunctions.CallStatic##Type##MethodV(env, clazz, method, args);                             \
    }                                                                                                       \
    Result JNICALL callStatic##Type##Method(JNIEnv *env, jclass clazz, jmethodID method, ...)               \
    {                                                                                                       \
        va_list args;                                                                                       \
        va_start(args, method);                                                                             \
        const Result result = callStatic##Type##MethodV(env, clazz, method, args);                          \
        va_end(args);                                                                                       \
        return result;                                                                                      \
    }                                                                                                       \
    Result JNICALL callStatic##Type##MethodA(JNIEnv *env, jclass clazz, jmethodID method, const jvalue *args) \
    {                                                                                                       \
        if (injected(env, clazz, nullptr, method))                                                          \
            return Result();                                                                                \
        return vmFunctions.CallStatic##Type##MethodA(env, clazz, method, args);                             \
    }

PANTRELLE_HOST_INTERCEPT(Object, jobject)
PANTRELLE_HOST_INTERCEPT(Boolean, jboolean)
PANTRELLE_HOST_INTERCEPT(Byte, jbyte)
PANTRELLE_HOST_INTERCEPT(Char, jchar)
PANTRELLE_HOST_INTERCEPT(Short, jshort)
PANTRELLE_HOST_INTERCEPT(Int, jint)
PANTRELLE_HOST_INTERCEPT(Long, jlong)
PANTRELLE_HOST_INTERCEPT(Float, jfloat)
PANTRELLE_HOST_INTERCEPT(Double, jdouble)
#undef PANTRELLE_HOST_INTERCEPT

void JNICALL callVoidMethodV(JNIEnv *env, jobject object, jmethodID method, va_list args)
{
    if (!injected(env, nullptr, object, method))
        vmFunctions.CallVoidMethodV(env, object, method, args);
}

void JNICALL callVoidMethod(JNIEnv *env, jobject object, jmethodID method, ...)
{
    va_list args;
    va_start(args, method);
    callVoidMethodV(env, object, method, args);
    va_end(args);
}

void JNICALL callVoidMethodA(JNIEnv *env, jobject object, jmethodID method, const jvalue *args)
{
    if (!injected(env, nullptr, object, method))
        vmFunctions.CallVoidMethodA(env, object, method, args);
}

void JNICALL callStaticVoidMethodV(JNIEnv *env, jclass clazz, jmethodID method, va_list args)
{
    if (!injected(env, clazz, nullptr, method))
        vmFunctions.CallStaticVoidMethodV(env, clazz, method, args);
}

void JNICALL callStaticVoidMethod(JNIEnv *env, jclass clazz, jmethodID method, ...)
{
    va_list args;
    va_start(args, method);
    callStaticVoidMethodV(env, clazz, method, args);
    va_end(args);
}

void JNICALL callStaticVoidMethodA(JNIEnv *env, jclass clazz, jmethodID method, const jvalue *args)
{
    if (!injected(env, clazz, nullptr, method))
        vmFunctions.CallStaticVoidMethodA(env, clazz, method, args);
}

jobject JNICALL newObjectV(JNIEnv *env, jclass clazz, jmethodID constructor, va_list args)
{
    if (injected(env, clazz, nullptr, constructor))
        return nullptr;
    return vmFunctions.NewObjectV(env, clazz, constructor, args);
}

jobject JNICALL newObject(JNIEnv *env, jclass clazz, jmethodID constructor, ...)
{
    va_list args;
    va_start(args, constructor);
    jobject object = newObjectV(env, clazz, constructor, args);
    va_end(args);
    return object;
}

jobject JNICALL newObjectA(JNIEnv *env, jclass clazz, jmethodID constructor, const jvalue *args)
{
    if (injected(env, clazz, nullptr, constructor))
        return nullptr;
    return vmFunctions.NewObjectA(env, clazz, constructor, args);
}

// Changes entries of the JNI function table in force, that of every thread, the JNI checker's
// when it runs. The first change keeps the VM's own entries, to which the replacements forward.
void replaceJniFunctions(JavaVM *vm, void (*replace)(jniNativeInterface *table), const char *otherwise)
{
    static std::mutex tableMutex;
    std::lock_guard<std::mutex> lock(tableMutex);
    if (!theJvmti && (!vm || vm->GetEnv(reinterpret_cast<void **>(&theJvmti), JVMTI_VERSION_1_2) != JNI_OK)) {
        qCritical("Pantrelle host platform: no JVMTI environment; %s", otherwise);
        return;
    }
    static bool vmFunctionsKept = false;
    jniNativeInterface *table = nullptr;
    if (theJvmti->GetJNIFunctionTable(&table) != JVMTI_ERROR_NONE) {
        qCritical("Pantrelle host platform: cannot read the JNI function table; %s", otherwise);
        return;
    }
    if (!vmFunctionsKept) {
        vmFunctions = *table;
        vmFunctionsKept = true;
    }
    replace(table);
    if (theJvmti->SetJNIFunctionTable(table) != JVMTI_ERROR_NONE)
        qCritical("Pantrelle host platform: cannot replace the JNI function table; %s", otherwise);
    theJvmti->Deallocate(reinterpret_cast<unsigned char *>(table));
}

#define PANTRELLE_HOST_REPLACE(Type)                                                                        \
    table->Call##Type##Method = call##Type##Method;                                                         \
    table->Call##Type##MethodV = call##Type##MethodV;                                                       \
    table->Call##Type##MethodA = call##Type##MethodA;                                                       \
    table->CallStatic##Type##Method = callStatic##Type##Method;                                             \
    table->CallStatic##Type##MethodV = callStatic##Type##MethodV;                                           \
    table->CallStatic##Type##MethodA = callStatic##Type##MethodA;

void replaceCalls(jniNativeInterface *table)
{
    PANTRELLE_HOST_REPLACE(Object)
    PANTRELLE_HOST_REPLACE(Boolean)
    PANTRELLE_HOST_REPLACE(Byte)
    PANTRELLE_HOST_REPLACE(Char)
    PANTRELLE_HOST_REPLACE(Short)
    PANTRELLE_HOST_REPLACE(Int)
    PANTRELLE_HOST_REPLACE(Long)
    PANTRELLE_HOST_REPLACE(Float)
    PANTRELLE_HOST_REPLACE(Double)
    PANTRELLE_HOST_REPLACE(Void)
    table->NewObject = newObject;
    table->NewObjectV = newObjectV;
    table->NewObjectA = newObjectA;
}
#undef PANTRELLE_HOST_REPLACE

}

void interceptJavaCalls()
{
    static std::once_flag installed;
    std::call_once(installed, [] { replaceJniFunctions(javaVM(), replaceCalls, "injected exceptions will not fire"); });
}

void interceptExceptionDescriptions(JavaVM *vm)
{
    replaceJniFunctions(vm, [](jniNativeInterface *table) { table->ExceptionDescribe = describeExceptionToLog; },
                        "Java exceptions are described on standard error");
}

}
}
