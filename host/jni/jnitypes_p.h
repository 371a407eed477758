// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_JNITYPES_P_H
#define PANTRELLEHOST_JNITYPES_P_H

#include <jni.h>

#include <pantrellehost/jnidescriptor.h>

#include <cstdarg>

namespace PantrelleHost {
namespace Internal {

// What the JNI needs to know of a C++ result type: its descriptor and the functions that call
// or read a member of that type.
template <typename T> struct JniType;

#define PANTRELLE_HOST_PRIMITIVE_TYPE(Type, Name)                                                           \
    template <> struct JniType<Type>                                                                        \
    {                                                                                                       \
        static constexpr const char *fieldSignature = JniDescriptor<Type>::field;                           \
        static constexpr const char *methodSignature = JniDescriptor<Type>::method;                         \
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

PANTRELLE_HOST_PRIMITIVE_TYPE(jboolean, Boolean)
PANTRELLE_HOST_PRIMITIVE_TYPE(jbyte, Byte)
PANTRELLE_HOST_PRIMITIVE_TYPE(jchar, Char)
PANTRELLE_HOST_PRIMITIVE_TYPE(jshort, Short)
PANTRELLE_HOST_PRIMITIVE_TYPE(jint, Int)
PANTRELLE_HOST_PRIMITIVE_TYPE(jlong, Long)
PANTRELLE_HOST_PRIMITIVE_TYPE(jfloat, Float)
PANTRELLE_HOST_PRIMITIVE_TYPE(jdouble, Double)
#undef PANTRELLE_HOST_PRIMITIVE_TYPE

template <> struct JniType<void>
{
    static constexpr const char *methodSignature = JniDescriptor<void>::method;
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

#define PANTRELLE_HOST_OBJECT_TYPE(Type)                                                                    \
    template <> struct JniType<Type> : JniObjectType                                                        \
    {                                                                                                       \
        static constexpr const char *fieldSignature = JniDescriptor<Type>::field;                           \
        static constexpr const char *methodSignature = JniDescriptor<Type>::method;                         \
    };

PANTRELLE_HOST_OBJECT_TYPE(jobject)
PANTRELLE_HOST_OBJECT_TYPE(jclass)
PANTRELLE_HOST_OBJECT_TYPE(jstring)
PANTRELLE_HOST_OBJECT_TYPE(jthrowable)
PANTRELLE_HOST_OBJECT_TYPE(jobjectArray)
PANTRELLE_HOST_OBJECT_TYPE(jbooleanArray)
PANTRELLE_HOST_OBJECT_TYPE(jbyteArray)
PANTRELLE_HOST_OBJECT_TYPE(jcharArray)
PANTRELLE_HOST_OBJECT_TYPE(jshortArray)
PANTRELLE_HOST_OBJECT_TYPE(jintArray)
PANTRELLE_HOST_OBJECT_TYPE(jlongArray)
PANTRELLE_HOST_OBJECT_TYPE(jfloatArray)
PANTRELLE_HOST_OBJECT_TYPE(jdoubleArray)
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
