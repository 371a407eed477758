// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/jni/javalang_p.h"

namespace Pantrelle {

bool java::lang::Object::handleExceptions()
{
    JniEnvironment env;
    if (!env->ExceptionCheck())
        return true;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return false;
}

JniObject newJavaByteArray(int length)
{
    JniEnvironment env;
    return JniObject::fromLocalRef(env->NewByteArray(length));
}

JniObject toJavaByteArray(const QByteArray &bytes)
{
    const JniObject array = newJavaByteArray(bytes.size());
    // NewByteArray gives null with an OutOfMemoryError pending; copying into it would be a
    // JNI error, so the failure is left to the caller's exception test.
    if (!array.isValid())
        return array;
    JniEnvironment env;
    env->SetByteArrayRegion(array.object<jbyteArray>(), 0, bytes.size(),
                            reinterpret_cast<const jbyte *>(bytes.constData()));
    return array;
}

QByteArray byteArrayCallResult(const JniObject &array)
{
    // A Java null has no bytes to copy and counts as a failure, as it does for object calls.
    if (!java::lang::Object::handleExceptions() || !array.isValid())
        return QByteArray();
    const jbyteArray javaArray = array.object<jbyteArray>();
    JniEnvironment env;
    jbyte *elements = env->GetByteArrayElements(javaArray, nullptr);
    // The VM may fail to pin or copy the elements; its OutOfMemoryError must not stay pending.
    if (!elements) {
        java::lang::Object::handleExceptions();
        return QByteArray();
    }
    const QByteArray copy(reinterpret_cast<const char *>(elements), env->GetArrayLength(javaArray));
    // JNI_ABORT: nothing was changed, so nothing is copied back into the Java array.
    env->ReleaseByteArrayElements(javaArray, elements, JNI_ABORT);
    return copy;
}

} // namespace Pantrelle
