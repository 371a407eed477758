// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/javalang_p.h"

namespace Pantrelle {

namespace {

// Kept per thread: a job's key store work runs on one thread, and its failures are its own.
thread_local JavaException lastClearedException;

// Clears what a look at the cleared exception raised itself; true when nothing was raised.
bool clearedQuietly(JNIEnv *env)
{
    if (!env->ExceptionCheck())
        return true;
    env->ExceptionClear();
    return false;
}

QString className(JNIEnv *env, jclass clazz, jmethodID getName)
{
    const auto name = static_cast<jstring>(env->CallObjectMethod(clazz, getName));
    if (!clearedQuietly(env) || !name)
        return QString();
    const jchar *characters = env->GetStringChars(name, nullptr);
    QString result;
    if (characters) {
        result = QString(reinterpret_cast<const QChar *>(characters), env->GetStringLength(name));
        env->ReleaseStringChars(name, characters);
    }
    clearedQuietly(env);
    env->DeleteLocalRef(name);
    return result;
}

// The class names of thrown and its causes, and what its key store cause says. Every step that
// fails leaves what was learnt so far: this runs on a failure path already.
JavaException describeThrowable(jthrowable thrown)
{
    JNIEnv *const env = jni::threadEnvironment();
    JavaException description;
    const jclass throwableClass = env->FindClass("java/lang/Throwable");
    const jclass classClass = env->FindClass("java/lang/Class");
    if (!clearedQuietly(env) || !throwableClass || !classClass)
        return description;
    const jmethodID getCause = env->GetMethodID(throwableClass, "getCause", "()Ljava/lang/Throwable;");
    const jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    if (!clearedQuietly(env) || !getCause || !getName)
        return description;
    // A cause chain may loop back on itself; a few links tell every failure apart.
    jthrowable current = static_cast<jthrowable>(env->NewLocalRef(thrown));
    for (int depth = 0; current && depth < 8; ++depth) {
        QStringList hierarchy;
        for (jclass clazz = env->GetObjectClass(current); clazz;) {
            hierarchy.append(className(env, clazz, getName));
            const jclass superclass = env->GetSuperclass(clazz);
            env->DeleteLocalRef(clazz);
            clazz = superclass;
        }
        if (!description.hasKeyStoreException()
            && hierarchy.contains(QLatin1String("android.security.KeyStoreException"))) {
            const jclass clazz = env->GetObjectClass(current);
            const jmethodID getNumericErrorCode = env->GetMethodID(clazz, "getNumericErrorCode", "()I");
            if (clearedQuietly(env) && getNumericErrorCode) {
                const jint code = env->CallIntMethod(current, getNumericErrorCode);
                description.keyStoreErrorCode = clearedQuietly(env) ? code : 0;
            }
            const jmethodID isTransientFailure = env->GetMethodID(clazz, "isTransientFailure", "()Z");
            if (clearedQuietly(env) && isTransientFailure) {
                const jboolean transient = env->CallBooleanMethod(current, isTransientFailure);
                description.transientFailure = clearedQuietly(env) && transient;
            }
            env->DeleteLocalRef(clazz);
        }
        description.classChain.append(hierarchy);
        const auto cause = static_cast<jthrowable>(env->CallObjectMethod(current, getCause));
        clearedQuietly(env);
        env->DeleteLocalRef(current);
        current = cause;
    }
    if (current)
        env->DeleteLocalRef(current);
    env->DeleteLocalRef(throwableClass);
    env->DeleteLocalRef(classClass);
    return description;
}

} // namespace

bool JavaException::isA(const char *className) const
{
    return !classChain.isEmpty() && classChain.first().contains(QLatin1String(className));
}

bool JavaException::isOrIsCausedBy(const char *className) const
{
    for (const QStringList &hierarchy : classChain) {
        if (hierarchy.contains(QLatin1String(className)))
            return true;
    }
    return false;
}

bool JavaException::hasKeyStoreException() const
{
    return isOrIsCausedBy("android.security.KeyStoreException");
}

bool java::lang::Object::handleExceptions()
{
    // Not an environment object, whose destruction under Qt 6 would test for the exception again.
    JNIEnv *const env = jni::threadEnvironment();
    if (!env->ExceptionCheck())
        return true;
    // Taken before describing, which clears the exception as well.
    const jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionDescribe();
    env->ExceptionClear();
    lastClearedException = describeThrowable(thrown);
    env->DeleteLocalRef(thrown);
    return false;
}

bool java::lang::Object::handleAbsentMember()
{
    // Held to the end: Qt 6's environment object clears a pending exception when it goes.
    JniEnvironment environment;
    JNIEnv *const env = environment.operator->();
    if (!env->ExceptionCheck())
        return true;
    const jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    const jclass linkageError = env->FindClass("java/lang/LinkageError");
    const bool absent = linkageError && env->IsInstanceOf(thrown, linkageError);
    if (linkageError)
        env->DeleteLocalRef(linkageError);
    clearedQuietly(env);
    if (absent) {
        lastClearedException = describeThrowable(thrown);
        env->DeleteLocalRef(thrown);
        return false;
    }
    // Any other failure is described as always: raised again for the ordinary test.
    env->Throw(thrown);
    env->DeleteLocalRef(thrown);
    return handleExceptions();
}

JavaException java::lang::Object::lastException()
{
    return lastClearedException;
}

java::lang::Class java::lang::Class::find(const char *className, bool laterLevel)
{
    const jclass clazz = jni::threadEnvironment()->FindClass(className);
    // No reference may be made while the lookup's exception is pending.
    if (!clazz)
        return laterLevel ? laterMemberObjectResult<Class>(JniObject()) : objectCallResult<Class>(JniObject());
    return Class(JniObject::fromLocalRef(clazz));
}

bool java::lang::Class::isInstance(const Object &object) const
{
    return booleanCallResult(jni::callMethod<jboolean>(*this, "isInstance", "(Ljava/lang/Object;)Z", object.object()));
}

int staticIntField(const char *className, const char *fieldName, bool *ok)
{
    JNIEnv *const env = jni::threadEnvironment();
    const jclass clazz = env->FindClass(className);
    jint value = -1;
    if (clazz) {
        // The JNI type descriptor of int.
        const char intDescriptor[] = {'I', '\0'};
        const jfieldID field = env->GetStaticFieldID(clazz, fieldName, intDescriptor);
        if (field)
            value = env->GetStaticIntField(clazz, field);
        env->DeleteLocalRef(clazz);
    }
    return laterMemberIntResult(value, ok);
}

java::lang::Class java::lang::KeptClass::get()
{
    QMutexLocker locker(&mutex);
    if (!kept.isValid())
        kept = Class::find(className, laterLevel);
    return kept;
}

int constantIntField(const char *className, const char *fieldName, std::atomic<int> *kept, bool *ok)
{
    int value = kept->load(std::memory_order_relaxed);
    bool found = value != constantNotRead;
    if (!found) {
        value = staticIntField(className, fieldName, &found);
        if (found)
            kept->store(value, std::memory_order_relaxed);
    }
    if (ok)
        *ok = found;
    return value;
}

JniObject toJavaStringArray(const QStringList &strings)
{
    JNIEnv *const env = jni::threadEnvironment();
    const jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass)
        return JniObject();
    const JniObject array = JniObject::fromLocalRef(env->NewObjectArray(jsize(strings.size()), stringClass, nullptr));
    env->DeleteLocalRef(stringClass);
    if (!array.isValid())
        return array;
    for (int i = 0; i < strings.size(); ++i)
        env->SetObjectArrayElement(array.object<jobjectArray>(), jsize(i), JniObject::fromString(strings.at(i)).object());
    return array;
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
