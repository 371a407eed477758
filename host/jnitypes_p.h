// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_JNITYPES_P_H
#define PANTRELLEHOST_JNITYPES_P_H

#include <jni.h>

#include <cstdarg>

namespace PantrelleHost {
namespace Internal {

// What the JNI needs to know of a C++ result type: its descriptor and the functions that call
// or read a member of that type.
template <typename T> struct JniType;

#define PANTRELLE_HOST_PRIMITIVE_TYPE(Type, Name, Descriptor)                                               \
    template <> struct JniType<Type>                                                                        \
    {                                                                                                       \
        static constexpr const char *fieldSignature = Descriptor;                                           \
        static constexpr const char *methodSignature = "()" Descriptor;                                     \
        static Type callMethod(JNIEnv *env, jobject object, jmethodID method, va_list args)                 \
        {                                                                                                   \
            return env->Call##Name##MethodV(object, method, args);                                          \
        }                                                                                                   \
        static Type callStaticMethod(JNIEnv *env, jclass clazz, jmethodID method, va_list args)             \
        {                                                                                                   \
            return env->CallStatic##Name##MethodV(clazz, method, args);                                     \
        }                                                                                                   \
        static Type getField(JNIEnv *env, jobject object, jfieldID field)                                   \
        {                                                                                                   \
            return env->Get##Name##Field(object, field);                                                    \
        }                                                                                                   \
        static Type getStaticField(JNIEnv *env, jclass clazz, jfieldID field)                               \
        {                                                                                                   \
            return env->GetStatic##Name##Field(clazz, field);                                               \
        }                                                                                                   \
    };

PANTRELLE_HOST_PRIMITIVE_TYPE(jboolean, Boolean, "Z")
PANTRELLE_HOST_PRIMITIVE_TYPE(jbyte, Byte, "B")
PANTRELLE_HOST_PRIMITIVE_TYPE(jchar, Char, "C")
PANTRELLE_HOST_PRIMITIVE_TYPE(jshort, Short, "S")
PANTRELLE_HOST_PRIMITIVE_TYPE(jint, Int, "I")
PANTRELLE_HOST_PRIMITIVE_TYPE(jlong, Long, "J")
PANTRELLE_HOST_PRIMITIVE_TYPE(jfloat, Float, "F")
PANTRELLE_HOST_PRIMITIVE_TYPE(jdouble, Double, "D")
#undef PANTRELLE_HOST_PRIMITIVE_TYPE

template <> struct JniType<void>
{
    static constexpr const char *methodSignature = "()V";
    static void callMethod(JNIEnv *env, jobject object, jmethodID method, va_list args)
    {
        env->CallVoidMethodV(object, method, args);
    }
    static void callStaticMethod(JNIEnv *env, jclass clazz, jmethodID method, va_list args)
    {
        env->CallStaticVoidMethodV(clazz, method, args);
    }
};

// Every reference type is called and read as jobject; only the descriptor differs.
struct JniObjectType
{
    static jobject callMethod(JNIEnv *env, jobject object, jmethodID method, va_list args)
    {
        return env->CallObjectMethodV(object, method, args);
    }
    static jobject callStaticMethod(JNIEnv *env, jclass clazz, jmethodID method, va_list args)
    {
        return env->CallStaticObjectMethodV(clazz, method, args);
    }
    static jobject getField(JNIEnv *env, jobject object, jfieldID field)
    {
        return env->GetObjectField(object, field);
    }
    static jobject getStaticField(JNIEnv *env, jclass clazz, jfieldID field)
    {
        return env->GetStaticObjectField(clazz, field);
    }
};

#define PANTRELLE_HOST_OBJECT_TYPE(Type, Descriptor)                                                        \
    template <> struct JniType<Type> : JniObjectType                                                        \
    {                                                                                                       \
        static constexpr const char *fieldSignature = Descriptor;                                           \
        static constexpr const char *methodSignature = "()" Descriptor;                                     \
    };

PANTRELLE_HOST_OBJECT_TYPE(jobject, "Ljava/lang/Object;")
PANTRELLE_HOST_OBJECT_TYPE(jclass, "Ljava/lang/Class;")
PANTRELLE_HOST_OBJECT_TYPE(jstring, "Ljava/lang/String;")
PANTRELLE_HOST_OBJECT_TYPE(jthrowable, "Ljava/lang/Throwable;")
PANTRELLE_HOST_OBJECT_TYPE(jobjectArray, "[Ljava/lang/Object;")
PANTRELLE_HOST_OBJECT_TYPE(jbooleanArray, "[Z")
PANTRELLE_HOST_OBJECT_TYPE(jbyteArray, "[B")
PANTRELLE_HOST_OBJECT_TYPE(jcharArray, "[C")
PANTRELLE_HOST_OBJECT_TYPE(jshortArray, "[S")
PANTRELLE_HOST_OBJECT_TYPE(jintArray, "[I")
PANTRELLE_HOST_OBJECT_TYPE(jlongArray, "[J")
PANTRELLE_HOST_OBJECT_TYPE(jfloatArray, "[F")
PANTRELLE_HOST_OBJECT_TYPE(jdoubleArray, "[D")
#undef PANTRELLE_HOST_OBJECT_TYPE

}
}

// The types the templates are instantiated for, for the explicit instantiations.
#define PANTRELLE_HOST_FOR_EACH_PRIMITIVE_TYPE(X)                                                           \
    X(jboolean) X(jbyte) X(jchar) X(jshort) X(jint) X(jlong) X(jfloat) X(jdouble)

#define PANTRELLE_HOST_FOR_EACH_DESCRIBED_OBJECT_TYPE(X)                                                    \
    X(jobject) X(jclass) X(jstring) X(jthrowable) X(jobjectArray) X(jbooleanArray) X(jbyteArray)            \
    X(jcharArray) X(jshortArray) X(jintArray) X(jlongArray) X(jfloatArray) X(jdoubleArray)

#endif
