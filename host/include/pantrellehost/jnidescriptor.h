// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_JNIDESCRIPTOR_H
#define PANTRELLEHOST_JNIDESCRIPTOR_H

#include <jni.h>

/**
 * @file jnidescriptor.h
 * @brief The JNI descriptors of the C++ types of Java values.
 *
 * The host platform's Qt JNI headers include it for the calls whose signature is formed from
 * their result type; an application has no need to include it itself.
 */

namespace PantrelleHost {

/**
 * @struct JniDescriptor jnidescriptor.h <pantrellehost/jnidescriptor.h>
 * @brief The JNI descriptor of a C++ result type T, known at compile time.
 *
 * For every JNI type (jint, jstring, jbyteArray...), field is the descriptor of a field of that
 * type ("I") and method that of a method without arguments returning it ("()I"); void has only
 * method. A type without a descriptor fails to compile, as Qt's own templated calls do.
 */
template <typename T> struct JniDescriptor;

/// @cond INTERNAL
template <> struct JniDescriptor<void>
{
    static constexpr const char *method = "()V";
};

#define PANTRELLE_HOST_DESCRIPTOR(Type, Descriptor)                                                        \
    template <> struct JniDescriptor<Type>                                                                  \
    {                                                                                                       \
        static constexpr const char *field = Descriptor;                                                    \
        static constexpr const char *method = "()" Descriptor;                                              \
    };

PANTRELLE_HOST_DESCRIPTOR(jboolean, "Z")
PANTRELLE_HOST_DESCRIPTOR(jbyte, "B")
PANTRELLE_HOST_DESCRIPTOR(jchar, "C")
PANTRELLE_HOST_DESCRIPTOR(jshort, "S")
PANTRELLE_HOST_DESCRIPTOR(jint, "I")
PANTRELLE_HOST_DESCRIPTOR(jlong, "J")
PANTRELLE_HOST_DESCRIPTOR(jfloat, "F")
PANTRELLE_HOST_DESCRIPTOR(jdouble, "D")
PANTRELLE_HOST_DESCRIPTOR(jobject, "Ljava/lang/Object;")
PANTRELLE_HOST_DESCRIPTOR(jclass, "Ljava/lang/Class;")
PANTRELLE_HOST_DESCRIPTOR(jstring, "Ljava/lang/String;")
PANTRELLE_HOST_DESCRIPTOR(jthrowable, "Ljava/lang/Throwable;")
PANTRELLE_HOST_DESCRIPTOR(jobjectArray, "[Ljava/lang/Object;")
PANTRELLE_HOST_DESCRIPTOR(jbooleanArray, "[Z")
PANTRELLE_HOST_DESCRIPTOR(jbyteArray, "[B")
PANTRELLE_HOST_DESCRIPTOR(jcharArray, "[C")
PANTRELLE_HOST_DESCRIPTOR(jshortArray, "[S")
PANTRELLE_HOST_DESCRIPTOR(jintArray, "[I")
PANTRELLE_HOST_DESCRIPTOR(jlongArray, "[J")
PANTRELLE_HOST_DESCRIPTOR(jfloatArray, "[F")
PANTRELLE_HOST_DESCRIPTOR(jdoubleArray, "[D")
#undef PANTRELLE_HOST_DESCRIPTOR
/// @endcond

}

#endif
