// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_JAVAMETHODCACHE_QT6_P_H
#define PANTRELLE_JAVAMETHODCACHE_QT6_P_H

// The classes and method IDs of the Qt 6 calls, found once through QJniEnvironment and kept for
// the life of the process, as Qt's own JNI object keeps them: a static method or a constructor by
// class name, method name and signature, an object's method by the object's class, method name and
// signature. Each class is held by a global reference of the cache's own, so that its IDs stay
// valid. A lookup that fails is not kept: the next call looks up again and fails the same way.
//
// A call looks first in a small table of its thread, keyed by the addresses of its strings (nearly
// always literals), so that a repeated call takes no lock and hashes no text. The strings are still
// compared, because an address may be reused for other text.
//
// The objects of one class share one global reference of the cache's to it, which is never
// deleted, so its handle is never reused: a wrapper that keeps that handle once a call has found
// it is matched to a kept method by the handle alone, without asking the VM (IsSameObject). Qt 6's
// objects each hold a reference to their class of their own, whose handle the VM gives out again
// once the object is gone, so it can serve as no key.
//
// Everything here is inline: the tests reach Java through the same calls, and the library's
// symbols stay its own. The library and a program that calls these too each keep a cache.

#include <QByteArray>
#include <QHash>
#include <QJniEnvironment>
#include <QMutex>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Pantrelle {
namespace jni {
namespace detail {

// Raises the exception unless one is pending already, which is then the one the test sees.
inline void raise(JNIEnv *env, const char *exceptionClass, const char *message)
{
    if (env->ExceptionCheck())
        return;
    const jclass clazz = env->FindClass(exceptionClass);
    if (!clazz)
        return; // NoClassDefFoundError is pending instead, which serves as well.
    env->ThrowNew(clazz, message);
    env->DeleteLocalRef(clazz);
}

inline bool sameText(const char *text, const QByteArray &kept)
{
    return std::strcmp(text, kept.constData()) == 0;
}

// Never changed once found, and never freed: other threads may call Java while the process exits.
struct CachedMethod
{
    QByteArray className; // empty for an object's method, whose class is only known as clazz
    QByteArray name;
    QByteArray signature;
    jclass clazz;
    jmethodID id;
};

class MethodCache
{
public:
    static MethodCache &instance()
    {
        static auto *cache = new MethodCache;
        return *cache;
    }

    // Each answers null, with NoClassDefFoundError or NoSuchMethodError pending, when Qt finds no
    // such class or method (Qt clears the exception that it met; this raises one again for the test).
    Q_NEVER_INLINE const CachedMethod *staticMethod(JNIEnv *env, const char *className, const char *name,
                                                    const char *signature)
    {
        return namedMethod(env, Kind::Static, className, name, signature);
    }

    Q_NEVER_INLINE const CachedMethod *constructor(JNIEnv *env, const char *className, const char *signature)
    {
        return namedMethod(env, Kind::Constructor, className, "<init>", signature);
    }

    // The method as objectClass has it; the objects of one class share the entry and the class
    // reference in it.
    Q_NEVER_INLINE const CachedMethod *objectMethod(JNIEnv *env, jclass objectClass, const char *name,
                                                    const char *signature)
    {
        const QByteArray key = methodKey(QByteArray(), name, signature);
        if (const CachedMethod *method = objectMethodOf(env, key, objectClass))
            return method;
        const jmethodID id = QJniEnvironment().findMethod(objectClass, name, signature);
        if (!id) {
            raise(env, "java/lang/NoSuchMethodError", name);
            return nullptr;
        }
        const jclass clazz = keptObjectClass(env, objectClass);
        if (!clazz)
            return nullptr; // OutOfMemoryError is pending.
        QMutexLocker lock(&mutex);
        // Another thread may have found the same method meanwhile; one entry is kept.
        std::vector<const CachedMethod *> &methods = objectMethods[key];
        if (const CachedMethod *method = methodOfClass(env, methods, objectClass))
            return method;
        methods.push_back(new CachedMethod{QByteArray(), name, signature, clazz, id});
        return methods.back();
    }

private:
    enum class Kind : char { Static = 's', Constructor = 'c' };

    MethodCache() = default;

    // No Java name holds a zero byte (the JNI's modified UTF-8 encodes U+0000 otherwise).
    static QByteArray methodKey(const QByteArray &prefix, const char *name, const char *signature)
    {
        return prefix + '\0' + name + '\0' + signature;
    }

    static const CachedMethod *methodOfClass(JNIEnv *env, const std::vector<const CachedMethod *> &methods,
                                             jclass objectClass)
    {
        for (const CachedMethod *method : methods) {
            if (env->IsSameObject(method->clazz, objectClass))
                return method;
        }
        return nullptr;
    }

    const CachedMethod *objectMethodOf(JNIEnv *env, const QByteArray &key, jclass objectClass)
    {
        QMutexLocker lock(&mutex);
        const auto methods = objectMethods.constFind(key);
        return methods == objectMethods.constEnd() ? nullptr : methodOfClass(env, *methods, objectClass);
    }

    const CachedMethod *namedMethod(JNIEnv *env, Kind kind, const char *className, const char *name,
                                    const char *signature)
    {
        const QByteArray key = methodKey(char(kind) + QByteArray(className), name, signature);
        {
            QMutexLocker lock(&mutex);
            if (const CachedMethod *method = namedMethods.value(key))
                return method;
        }
        const jclass clazz = classNamed(env, className);
        if (!clazz)
            return nullptr;
        const jmethodID id = kind == Kind::Static ? QJniEnvironment().findStaticMethod(clazz, name, signature)
                                                  : QJniEnvironment().findMethod(clazz, name, signature);
        if (!id) {
            raise(env, "java/lang/NoSuchMethodError", name);
            return nullptr;
        }
        QMutexLocker lock(&mutex);
        const CachedMethod *&method = namedMethods[key];
        if (!method)
            method = new CachedMethod{className, name, signature, clazz, id};
        return method;
    }

    // The one reference of the cache's to the object's class, made on the class's first method.
    jclass keptObjectClass(JNIEnv *env, jclass objectClass)
    {
        QMutexLocker lock(&mutex);
        for (const jclass kept : objectClasses) {
            if (env->IsSameObject(kept, objectClass))
                return kept;
        }
        const auto clazz = static_cast<jclass>(env->NewGlobalRef(objectClass));
        if (clazz)
            objectClasses.push_back(clazz);
        return clazz;
    }

    // Qt's lookup finds the classes of the application's class loader too.
    jclass classNamed(JNIEnv *env, const char *className)
    {
        {
            QMutexLocker lock(&mutex);
            if (const jclass clazz = classes.value(className))
                return clazz;
        }
        const jclass found = QJniEnvironment().findClass(className);
        if (!found) {
            raise(env, "java/lang/NoClassDefFoundError", className);
            return nullptr;
        }
        const auto clazz = static_cast<jclass>(env->NewGlobalRef(found));
        if (!clazz)
            return nullptr; // OutOfMemoryError is pending.
        QMutexLocker lock(&mutex);
        jclass &kept = classes[className];
        if (kept)
            env->DeleteGlobalRef(clazz);
        else
            kept = clazz;
        return kept;
    }

    QMutex mutex;
    QHash<QByteArray, jclass> classes;
    std::vector<jclass> objectClasses;
    QHash<QByteArray, const CachedMethod *> namedMethods;
    QHash<QByteArray, std::vector<const CachedMethod *>> objectMethods;
};

// The entries this thread used last. An object's method is kept with no class name, and is
// checked against the object's class.
class RecentMethods
{
public:
    static const CachedMethod *staticMethod(JNIEnv *env, const char *className, const char *name,
                                            const char *signature)
    {
        Slot &slot = slotOf(className, name, signature);
        if (slot.holdsNamed(className, name, signature))
            return slot.method;
        return slot.remember(className, name, signature,
                             MethodCache::instance().staticMethod(env, className, name, signature));
    }

    static const CachedMethod *constructor(JNIEnv *env, const char *className, const char *signature)
    {
        static const char name[] = "<init>";
        Slot &slot = slotOf(className, name, signature);
        if (slot.holdsNamed(className, name, signature))
            return slot.method;
        return slot.remember(className, name, signature,
                             MethodCache::instance().constructor(env, className, signature));
    }

    static const CachedMethod *objectMethod(JNIEnv *env, jclass objectClass, const char *name,
                                            const char *signature)
    {
        Slot &slot = slotOf(nullptr, name, signature);
        if (slot.holdsObjectMethod(name, signature) && env->IsSameObject(slot.method->clazz, objectClass))
            return slot.method;
        return slot.remember(nullptr, name, signature,
                             MethodCache::instance().objectMethod(env, objectClass, name, signature));
    }

    // As objectMethod for an object whose class the cache's reference keptClass stands for: a
    // kept method of that class is known by the reference's handle alone. Null when this thread
    // keeps none.
    static const CachedMethod *methodOfKeptClass(jclass keptClass, const char *name, const char *signature)
    {
        const Slot &slot = slotOf(nullptr, name, signature);
        if (slot.holdsObjectMethod(name, signature) && slot.method->clazz == keptClass)
            return slot.method;
        return nullptr;
    }

private:
    struct Slot
    {
        const char *className;
        const char *name;
        const char *signature;
        const CachedMethod *method;

        bool holdsText(const char *nameText, const char *signatureText) const
        {
            return name == nameText && signature == signatureText && method
                && sameText(nameText, method->name) && sameText(signatureText, method->signature);
        }

        bool holdsNamed(const char *classNameText, const char *nameText, const char *signatureText) const
        {
            return className == classNameText && holdsText(nameText, signatureText)
                && sameText(classNameText, method->className);
        }

        bool holdsObjectMethod(const char *nameText, const char *signatureText) const
        {
            return !className && holdsText(nameText, signatureText) && method->className.isEmpty();
        }

        const CachedMethod *remember(const char *classNameText, const char *nameText, const char *signatureText,
                                     const CachedMethod *found)
        {
            if (found)
                *this = {classNameText, nameText, signatureText, found};
            return found;
        }
    };

    static constexpr int slotBits = 8;

    static Slot &slotOf(const char *className, const char *name, const char *signature)
    {
        static thread_local Slot recent[1 << slotBits];
        const std::uint64_t key = std::uint64_t(reinterpret_cast<std::uintptr_t>(className))
            ^ (std::uint64_t(reinterpret_cast<std::uintptr_t>(name)) << 1)
            ^ (std::uint64_t(reinterpret_cast<std::uintptr_t>(signature)) << 2);
        // Fibonacci hashing: the top bits of the product depend on every bit of the key.
        return recent[(key * 0x9e3779b97f4a7c15u) >> (64 - slotBits)];
    }
};

} // namespace detail
} // namespace jni
} // namespace Pantrelle

#endif
