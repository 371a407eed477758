// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "android/jni/javalang_p.h"

#include <QAndroidJniEnvironment>

namespace Pantrelle {

bool java::lang::Object::handleExceptions()
{
    QAndroidJniEnvironment env;
    if (!env->ExceptionCheck())
        return true;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return false;
}

QAndroidJniObject newJavaByteArray(int length)
{
    QAndroidJniEnvironment env;
    return QAndroidJniObject::fromLocalRef(env->NewByteArray(length));
}

QAndroidJniObject toJavaByteArray(const QByteArray &bytes)
{
    const QAndroidJniObject array = newJavaByteArray(bytes.size());
    // NewByteArray gives null with an OutOfMemoryError pending; copying into it would be a
    // JNI error, so the failure is left to the caller's exception test.
    if (!array.isValid())
        return array;
    QAndroidJniEnvironment env;
    env->SetByteArrayRegion(array.object<jbyteArray>(), 0, bytes.size(),
                            reinterpret_cast<const jbyte *>(bytes.constData()));
    return array;
}

QByteArray byteArrayCallResult(const QAndroidJniObject &array)
{
    // A Java null has no bytes to copy and counts as a failure, as it does for object calls.
    if (!java::lang::Object::handleExceptions() || !array.isValid())
        return QByteArray();
    const jbyteArray javaArray = array.object<jbyteArray>();
    QAndroidJniEnvironment env;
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
