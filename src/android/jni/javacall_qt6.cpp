/*
 * Resolves the classes, methods and constructors that JNI calls need and turns a failed lookup
 * into a pending Java exception. One exception test after the call then covers both a failed
 * lookup and a throw from the Java code. A null from a lookup means that an exception is pending,
 * so no call may be made with it. adoptCallResult handles the returned reference and leaves a
 * pending exception in place.
 */
#include "android/jni/javacall_p.h"

namespace Pantrelle {
namespace jni {
namespace detail {

namespace {

// Raises the exception unless one is pending already, which is then the one the test sees.
void raise(JNIEnv *env, const char *exceptionClass, const char *message)
{
    if (env->ExceptionCheck())
        return;
    const jclass clazz = env->FindClass(exceptionClass);
    if (!clazz)
        return; // NoClassDefFoundError is pending instead, which serves as well.
    env->ThrowNew(clazz, message);
    env->DeleteLocalRef(clazz);
}

jmethodID orRaised(JNIEnv *env, jmethodID method, const char *methodName)
{
    if (!method)
        raise(env, "java/lang/NoSuchMethodError", methodName);
    return method;
}

} // namespace

jmethodID methodOf(JNIEnv *env, const JniObject &object, const char *methodName, const char *signature)
{
    const jclass clazz = object.objectClass();
    if (!clazz) {
        // A null object has no class to search, so this fails as a call on null does in Java.
        raise(env, "java/lang/NullPointerException", methodName);
        return nullptr;
    }
    JniEnvironment lookup;
    return orRaised(env, lookup.findMethod(clazz, methodName, signature), methodName);
}

jclass classNamed(JNIEnv *env, const char *className)
{
    JniEnvironment lookup;
    const jclass clazz = lookup.findClass(className);
    if (!clazz)
        raise(env, "java/lang/NoClassDefFoundError", className);
    return clazz;
}

jmethodID staticMethodOf(JNIEnv *env, jclass clazz, const char *methodName, const char *signature)
{
    JniEnvironment lookup;
    return orRaised(env, lookup.findStaticMethod(clazz, methodName, signature), methodName);
}

jmethodID constructorOf(JNIEnv *env, jclass clazz, const char *signature)
{
    JniEnvironment lookup;
    return orRaised(env, lookup.findMethod(clazz, "<init>", signature), "<init>");
}

JniObject adoptCallResult(JNIEnv *env, jobject localRef)
{
    // The exception stays pending for the caller's test; DeleteLocalRef is one of the few JNI
    // functions allowed meanwhile.
    if (env->ExceptionCheck()) {
        if (localRef)
            env->DeleteLocalRef(localRef);
        return JniObject();
    }
    return JniObject::fromLocalRef(localRef);
}

} // namespace detail
} // namespace jni
} // namespace Pantrelle
