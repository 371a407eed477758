// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/javalang_p.h"

namespace Pantrelle {

bool java::lang::Object::handleExceptions()
{
    // Not an environment object, whose destruction under Qt 6 would test for the exception again.
    JNIEnv *const env = jni::threadEnvironment();
    if (!env->ExceptionCheck())
        return true;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return false;
}

JniObject newJavaByteArray(int length)
{
    return JniObject::fromLocalRef(jni::threadEnvironment()->NewByteArray(length));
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

bool stringArrayCallResult(const JniObject &array, QStringList *strings)
{
    strings->clear();
    if (!java::lang::Object::handleExceptions() || !array.isValid())
        return false;
    JniEnvironment env;
    const auto javaArray = array.object<jobjectArray>();
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) {
        java::lang::Object::handleExceptions();
        return false;
    }
    const jsize length = env->GetArrayLength(javaArray);
    strings->reserve(length);
    bool complete = true;
    // Raw element access: a wrapper per element would cost a global reference and a toString()
    // call for each of the key store's thousands of aliases.
    for (jsize i = 0; complete && i < length; ++i) {
        const auto element = static_cast<jstring>(env->GetObjectArrayElement(javaArray, i));
        complete = element && env->IsInstanceOf(element, stringClass);
        const jchar *characters = complete ? env->GetStringChars(element, nullptr) : nullptr;
        complete = complete && characters;
        if (complete) {
            strings->append(QString(reinterpret_cast<const QChar *>(characters), env->GetStringLength(element)));
            env->ReleaseStringChars(element, characters);
        }
        if (element)
            env->DeleteLocalRef(element);
    }
    env->DeleteLocalRef(stringClass);
    // GetStringChars may fail with an OutOfMemoryError, which must not stay pending.
    return java::lang::Object::handleExceptions() && complete;
}

} // namespace Pantrelle
