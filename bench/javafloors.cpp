// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "javafloors.h"


namespace RawJni {

jstring newString(JNIEnv *env, const QString &text)
{
    return env->NewString(reinterpret_cast<const jchar *>(text.utf16()), text.size());
}

jbyteArray newByteArray(JNIEnv *env, const QByteArray &bytes)
{
    jbyteArray array = env->NewByteArray(bytes.size());
    if (array)
        env->SetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<const jbyte *>(bytes.constData()));
    return array;
}

jobjectArray newStringArray(JNIEnv *env, const QStringList &texts)
{
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(texts.size(), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    for (int i = 0; array && i < texts.size(); ++i) {
        jstring text = newString(env, texts.at(i));
        env->SetObjectArrayElement(array, i, text);
        env->DeleteLocalRef(text);
    }
    return array;
}

QByteArray takeBytes(JNIEnv *env, jbyteArray array)
{
    if (!clearException(env) || !array)
        return QByteArray();
    QByteArray bytes(env->GetArrayLength(array), Qt::Uninitialized);
    env->GetByteArrayRegion(array, 0, bytes.size(), reinterpret_cast<jbyte *>(bytes.data()));
    env->DeleteLocalRef(array);
    return bytes;
}

bool clearException(JNIEnv *env)
{
    if (!env->ExceptionCheck())
        return true;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return false;
}

}

using Pantrelle::JniEnvironment;
using Pantrelle::JniObject;

namespace {

// A class loader over the jar alone, whose parent, the system class loader, supplies the host's
// classes that the floors use.
JniObject loadFloorsClass()
{
    JniEnvironment env;
    const JniObject file("java/io/File", "(Ljava/lang/String;)V",
                                 JniObject::fromString(QStringLiteral(PANTRELLE_BENCH_FLOORS_JAR)).object());
    const JniObject url =
        file.callObjectMethod("toURI", "()Ljava/net/URI;").callObjectMethod("toURL", "()Ljava/net/URL;");
    if (!url.isValid() || !RawJni::clearException(RawJni::env(env)))
        return JniObject();
    jclass urlClass = env->FindClass("java/net/URL");
    const JniObject urls = JniObject::fromLocalRef(env->NewObjectArray(1, urlClass, url.object()));
    env->DeleteLocalRef(urlClass);
    const JniObject systemLoader = JniObject::callStaticObjectMethod(
        "java/lang/ClassLoader", "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    const JniObject loader("java/net/URLClassLoader", "([Ljava/net/URL;Ljava/lang/ClassLoader;)V",
                                   urls.object(), systemLoader.object());
    const JniObject floors =
        loader.callObjectMethod("loadClass", "(Ljava/lang/String;)Ljava/lang/Class;",
                                JniObject::fromString(QStringLiteral("org.pantrelle.bench.Floors")).object());
    if (!RawJni::clearException(RawJni::env(env)))
        return JniObject();
    return floors;
}

}

JavaFloors::JavaFloors()
    : floorsClass(loadFloorsClass())
    , context(Pantrelle::jni::currentActivity())
{
    if (!floorsClass.isValid())
        return;
    JniEnvironment env;
    auto clazz = floorsClass.object<jclass>();
    readMethod = env->GetStaticMethodID(clazz, "read", "(Ljava/lang/String;[B)[B");
    writeMethod = env->GetStaticMethodID(clazz, "write", "(Ljava/lang/String;[B)[B");
    firstWriteMethod = env->GetStaticMethodID(clazz, "firstWrite", "(Landroid/content/Context;Ljava/lang/String;[B)[B");
    deleteMethod = env->GetStaticMethodID(clazz, "delete", "(Ljava/lang/String;)V");
    countAliasesMethod = env->GetStaticMethodID(clazz, "countAliases", "(Ljava/lang/String;)I");
    deleteAllMethod = env->GetStaticMethodID(clazz, "deleteAll", "([Ljava/lang/String;)V");
    copyKeyPairMethod = env->GetStaticMethodID(clazz, "copyKeyPair", "(Ljava/lang/String;[Ljava/lang/String;)V");
    protectedReadMethod = env->GetStaticMethodID(clazz, "protectedRead", "(Ljava/lang/String;[B)[B");
    protectedWriteMethod = env->GetStaticMethodID(clazz, "protectedWrite", "(Ljava/lang/String;[B)[B");
    playApiLevelMethod = env->GetStaticMethodID(clazz, "playApiLevel", "(I)V");
    resetApiLevelMethod = env->GetStaticMethodID(clazz, "resetApiLevel", "()V");
    RawJni::clearException(RawJni::env(env));
}

bool JavaFloors::isValid() const
{
    return readMethod && writeMethod && firstWriteMethod && deleteMethod && countAliasesMethod && deleteAllMethod
        && copyKeyPairMethod && protectedReadMethod && protectedWriteMethod && playApiLevelMethod
        && resetApiLevelMethod && context.isValid();
}

namespace {

// One call that takes an alias and a byte[] and gives a byte[]; call makes it from the local
// references it gets.
template <typename Call>
QByteArray byteArrayCall(const QString &alias, const QByteArray &bytes, Call call)
{
    JniEnvironment env;
    jstring javaAlias = RawJni::newString(RawJni::env(env), alias);
    jbyteArray input = RawJni::newByteArray(RawJni::env(env), bytes);
    auto output = static_cast<jbyteArray>(call(RawJni::env(env), javaAlias, input));
    env->DeleteLocalRef(input);
    env->DeleteLocalRef(javaAlias);
    return RawJni::takeBytes(RawJni::env(env), output);
}

}

QByteArray JavaFloors::read(const QString &alias, const QByteArray &ciphertext) const
{
    return byteArrayCall(alias, ciphertext, [this](JNIEnv *env, jstring javaAlias, jbyteArray input) {
        return env->CallStaticObjectMethod(floorsClass.object<jclass>(), readMethod, javaAlias, input);
    });
}

QByteArray JavaFloors::write(const QString &alias, const QByteArray &plaintext) const
{
    return byteArrayCall(alias, plaintext, [this](JNIEnv *env, jstring javaAlias, jbyteArray input) {
        return env->CallStaticObjectMethod(floorsClass.object<jclass>(), writeMethod, javaAlias, input);
    });
}

QByteArray JavaFloors::firstWrite(const QString &alias, const QByteArray &plaintext) const
{
    return byteArrayCall(alias, plaintext, [this](JNIEnv *env, jstring javaAlias, jbyteArray input) {
        return env->CallStaticObjectMethod(floorsClass.object<jclass>(), firstWriteMethod, context.object(),
                                           javaAlias, input);
    });
}

bool JavaFloors::deleteEntry(const QString &alias) const
{
    JniEnvironment env;
    jstring javaAlias = RawJni::newString(RawJni::env(env), alias);
    env->CallStaticVoidMethod(floorsClass.object<jclass>(), deleteMethod, javaAlias);
    env->DeleteLocalRef(javaAlias);
    return RawJni::clearException(RawJni::env(env));
}

int JavaFloors::countAliases(const QString &prefix) const
{
    JniEnvironment env;
    jstring javaPrefix = RawJni::newString(RawJni::env(env), prefix);
    const jint count = env->CallStaticIntMethod(floorsClass.object<jclass>(), countAliasesMethod, javaPrefix);
    env->DeleteLocalRef(javaPrefix);
    return RawJni::clearException(RawJni::env(env)) ? count : -1;
}

bool JavaFloors::deleteAll(const QStringList &aliases) const
{
    JniEnvironment env;
    jobjectArray javaAliases = RawJni::newStringArray(RawJni::env(env), aliases);
    env->CallStaticVoidMethod(floorsClass.object<jclass>(), deleteAllMethod, javaAliases);
    env->DeleteLocalRef(javaAliases);
    return RawJni::clearException(RawJni::env(env));
}

bool JavaFloors::copyKeyPair(const QString &templateAlias, const QStringList &aliases) const
{
    JniEnvironment env;
    jstring javaTemplate = RawJni::newString(RawJni::env(env), templateAlias);
    jobjectArray javaAliases = RawJni::newStringArray(RawJni::env(env), aliases);
    env->CallStaticVoidMethod(floorsClass.object<jclass>(), copyKeyPairMethod, javaTemplate, javaAliases);
    env->DeleteLocalRef(javaAliases);
    env->DeleteLocalRef(javaTemplate);
    return RawJni::clearException(RawJni::env(env));
}

QByteArray JavaFloors::protectedRead(const QString &alias, const QByteArray &payload) const
{
    return byteArrayCall(alias, payload, [this](JNIEnv *env, jstring javaAlias, jbyteArray input) {
        return env->CallStaticObjectMethod(floorsClass.object<jclass>(), protectedReadMethod, javaAlias, input);
    });
}

QByteArray JavaFloors::protectedWrite(const QString &alias, const QByteArray &plaintext) const
{
    return byteArrayCall(alias, plaintext, [this](JNIEnv *env, jstring javaAlias, jbyteArray input) {
        return env->CallStaticObjectMethod(floorsClass.object<jclass>(), protectedWriteMethod, javaAlias, input);
    });
}

void JavaFloors::playApiLevel(int level) const
{
    JniEnvironment env;
    env->CallStaticVoidMethod(floorsClass.object<jclass>(), playApiLevelMethod, jint(level));
    RawJni::clearException(RawJni::env(env));
}

void JavaFloors::resetApiLevel() const
{
    JniEnvironment env;
    env->CallStaticVoidMethod(floorsClass.object<jclass>(), resetApiLevelMethod);
    RawJni::clearException(RawJni::env(env));
}

QString JavaFloors::vmOption(const QString &name) const
{
    // Not a floor: the major's JNI object, which tests for and clears the call's exception itself.
    const JniObject value = JniObject::callStaticObjectMethod(floorsClass.object<jclass>(), "vmOption",
                                                              "(Ljava/lang/String;)Ljava/lang/String;",
                                                              JniObject::fromString(name).object<jstring>());
    return value.isValid() ? value.toString() : QString();
}
