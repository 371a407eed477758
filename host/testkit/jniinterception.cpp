// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "testkit/jniinterception_p.h"

#include "testkit/faultinjection_p.h"
#include "vm/javavm_p.h"
#include "vm/jnifunctiontable_p.h"

#include <cstdarg>
#include <mutex>
#include <string>

namespace PantrelleHost {
namespace Internal {

namespace {

// "Ljava/lang/String;" -> "java/lang/String"; arrays keep their descriptor.
std::string jniClassName(jclass clazz)
{
    jvmtiEnv *jvmti = jvmtiEnvironment();
    char *signature = nullptr;
    if (!clazz || jvmti->GetClassSignature(clazz, &signature, nullptr) != JVMTI_ERROR_NONE)
        return std::string();
    std::string name = signature;
    jvmti->Deallocate(reinterpret_cast<unsigned char *>(signature));
    if (name.size() > 2 && name.front() == 'L' && name.back() == ';')
        name = name.substr(1, name.size() - 2);
    return name;
}

// The class is the static member's or the constructed one's; for an instance call, the object's.
bool injected(JNIEnv *env, jclass clazz, jobject object, jmethodID method)
{
    if (__builtin_expect(injectionRuleCount.load(std::memory_order_relaxed) == 0, 1))
        return false;
    jvmtiEnv *jvmti = jvmtiEnvironment();
    char *name = nullptr;
    char *signature = nullptr;
    if (!method || jvmti->GetMethodName(method, &name, &signature, nullptr) != JVMTI_ERROR_NONE)
        return false;
    std::string className;
    if (clazz) {
        className = jniClassName(clazz);
    } else if (object) {
        jclass objectClass = vmJniFunctions.GetObjectClass(env, object);
        className = jniClassName(objectClass);
        vmJniFunctions.DeleteLocalRef(env, objectClass);
    }
    const bool raised =
        raiseMatchingInjectedException(env, className.empty() ? nullptr : className.c_str(), name, signature);
    jvmti->Deallocate(reinterpret_cast<unsigned char *>(name));
    jvmti->Deallocate(reinterpret_cast<unsigned char *>(signature));
    return raised;
}

#define PANTRELLE_HOST_INTERCEPT(Type, Result)                                                              \
    Result JNICALL call##Type##MethodV(JNIEnv *env, jobject object, jmethodID method, va_list args)         \
    {                                                                                                       \
        if (injected(env, nullptr, object, method))                                                         \
            return Result();                                                                                \
        return vmJniFunctions.Call##Type##MethodV(env, object, method, args);                                  \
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
        return vmJniFunctions.Call##Type##MethodA(env, object, method, args);                                  \
    }                                                                                                       \
    Result JNICALL callStatic##Type##MethodV(JNIEnv *env, jclass clazz, jmethodID method, va_list args)     \
    {                                                                                                       \
        if (injected(env, clazz, nullptr, method))                                                          \
            return Result();                                                                                \
        return vmJniFunctions.CallStatic##Type##MethodV(env, clazz, method, args);                             \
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
        return vmJniFunctions.CallStatic##Type##MethodA(env, clazz, method, args);                             \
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
        vmJniFunctions.CallVoidMethodV(env, object, method, args);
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
        vmJniFunctions.CallVoidMethodA(env, object, method, args);
}

void JNICALL callStaticVoidMethodV(JNIEnv *env, jclass clazz, jmethodID method, va_list args)
{
    if (!injected(env, clazz, nullptr, method))
        vmJniFunctions.CallStaticVoidMethodV(env, clazz, method, args);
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
        vmJniFunctions.CallStaticVoidMethodA(env, clazz, method, args);
}

jobject JNICALL newObjectV(JNIEnv *env, jclass clazz, jmethodID constructor, va_list args)
{
    if (injected(env, clazz, nullptr, constructor))
        return nullptr;
    return vmJniFunctions.NewObjectV(env, clazz, constructor, args);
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
    return vmJniFunctions.NewObjectA(env, clazz, constructor, args);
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

}
}
