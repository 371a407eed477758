// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_QJNIOBJECT_H
#define PANTRELLEHOST_QJNIOBJECT_H

// Not Qt Core's guard: Qt's own qjniobject.h, which declares nothing off Android, may be included
// beside this one.

#include <jni.h>

#include <QtCore/qbytearray.h>
#include <QtCore/qshareddata.h>
#include <QtCore/qstring.h>

#include "pantrellehost_export.h"
#include "qjnienvironment.h"

#include <pantrellehost/jnidescriptor.h>

#include <type_traits>
#include <utility>

class QJniObjectPrivate;

// A Java object held through a JNI global reference, as Qt 6 offers it. Copies share the
// reference; the last copy releases it. As in Qt 6, every call clears the Java exception that it
// raised, after describing it to the error log, and then answers with its default result: an
// invalid object, false, 0. The caller cannot see that the exception happened. Calls whose JNI
// signature Qt 6 forms from the types are offered for calls without arguments.
class PANTRELLE_HOST_EXPORT QJniObject
{
public:
    QJniObject();
    explicit QJniObject(const char *className);
    explicit QJniObject(const char *className, const char *signature, ...);
    explicit QJniObject(jclass clazz);
    explicit QJniObject(jclass clazz, const char *signature, ...);
    QJniObject(jobject globalRef);
    QJniObject(const QJniObject &other);
    QJniObject(QJniObject &&other) noexcept;
    QJniObject &operator=(const QJniObject &other);
    QJniObject &operator=(QJniObject &&other) noexcept;
    ~QJniObject();

    jobject object() const;
    template <typename T> T object() const { return static_cast<T>(object()); }
    jclass objectClass() const;
    QByteArray className() const;

    template <typename Ret, typename... Args>
    auto callMethod(const char *methodName, const char *signature, Args &&...args) const
    {
        if constexpr (isObjectType<Ret>())
            return callObjectMethod(methodName, signature, std::forward<Args>(args)...);
        else
            return callPrimitiveMethod<Ret>(methodName, signature, std::forward<Args>(args)...);
    }
    template <typename Ret> auto callMethod(const char *methodName) const
    {
        return callMethod<Ret>(methodName, methodSignature<Ret>());
    }
    QJniObject callObjectMethod(const char *methodName, const char *signature, ...) const;
    template <typename Ret> QJniObject callObjectMethod(const char *methodName) const
    {
        return callObjectMethod(methodName, methodSignature<Ret>());
    }

    template <typename Ret, typename... Args>
    static auto callStaticMethod(const char *className, const char *methodName, const char *signature,
                                 Args &&...args)
    {
        if constexpr (isObjectType<Ret>())
            return callStaticObjectMethod(className, methodName, signature, std::forward<Args>(args)...);
        else
            return callStaticPrimitiveMethod<Ret>(className, methodName, signature, std::forward<Args>(args)...);
    }
    template <typename Ret, typename... Args>
    static auto callStaticMethod(jclass clazz, const char *methodName, const char *signature, Args &&...args)
    {
        if constexpr (isObjectType<Ret>())
            return callStaticObjectMethod(clazz, methodName, signature, std::forward<Args>(args)...);
        else
            return callStaticPrimitiveMethod<Ret>(clazz, methodName, signature, std::forward<Args>(args)...);
    }
    template <typename Ret> static auto callStaticMethod(const char *className, const char *methodName)
    {
        return callStaticMethod<Ret>(className, methodName, methodSignature<Ret>());
    }
    template <typename Ret> static auto callStaticMethod(jclass clazz, const char *methodName)
    {
        return callStaticMethod<Ret>(clazz, methodName, methodSignature<Ret>());
    }
    static QJniObject callStaticObjectMethod(const char *className, const char *methodName, const char *signature,
                                             ...);
    static QJniObject callStaticObjectMethod(jclass clazz, const char *methodName, const char *signature, ...);
    template <typename Ret>
    static QJniObject callStaticObjectMethod(const char *className, const char *methodName)
    {
        return callStaticObjectMethod(className, methodName, methodSignature<Ret>());
    }
    template <typename Ret> static QJniObject callStaticObjectMethod(jclass clazz, const char *methodName)
    {
        return callStaticObjectMethod(clazz, methodName, methodSignature<Ret>());
    }

    template <typename T> static auto getStaticField(const char *className, const char *fieldName)
    {
        if constexpr (isObjectType<T>())
            return getStaticObjectField(className, fieldName, fieldSignature<T>());
        else
            return getStaticPrimitiveField<T>(className, fieldName);
    }
    template <typename T> static auto getStaticField(jclass clazz, const char *fieldName)
    {
        if constexpr (isObjectType<T>())
            return getStaticObjectField(clazz, fieldName, fieldSignature<T>());
        else
            return getStaticPrimitiveField<T>(clazz, fieldName);
    }
    static QJniObject getStaticObjectField(const char *className, const char *fieldName, const char *signature);
    static QJniObject getStaticObjectField(jclass clazz, const char *fieldName, const char *signature);
    template <typename T> static QJniObject getStaticObjectField(const char *className, const char *fieldName)
    {
        return getStaticObjectField(className, fieldName, fieldSignature<T>());
    }

    template <typename T> auto getField(const char *fieldName) const
    {
        if constexpr (isObjectType<T>())
            return getObjectField(fieldName, fieldSignature<T>());
        else
            return getPrimitiveField<T>(fieldName);
    }
    QJniObject getObjectField(const char *fieldName, const char *signature) const;
    template <typename T> QJniObject getObjectField(const char *fieldName) const
    {
        return getObjectField(fieldName, fieldSignature<T>());
    }

    static QJniObject fromString(const QString &string);
    static QJniObject fromLocalRef(jobject localRef);
    QString toString() const;

    bool isValid() const;
    static bool isClassAvailable(const char *className);

private:
    friend class QJniObjectPrivate;

    template <typename T> static constexpr bool isObjectType()
    {
        return std::is_convertible_v<T, jobject> && !std::is_same_v<T, std::nullptr_t>;
    }
    template <typename T> static constexpr const char *fieldSignature() { return PantrelleHost::JniDescriptor<T>::field; }
    template <typename T> static constexpr const char *methodSignature()
    {
        return PantrelleHost::JniDescriptor<T>::method;
    }

    template <typename T> T callPrimitiveMethod(const char *methodName, const char *signature, ...) const;
    template <typename T>
    static T callStaticPrimitiveMethod(const char *className, const char *methodName, const char *signature, ...);
    template <typename T>
    static T callStaticPrimitiveMethod(jclass clazz, const char *methodName, const char *signature, ...);
    template <typename T> static T getStaticPrimitiveField(const char *className, const char *fieldName);
    template <typename T> static T getStaticPrimitiveField(jclass clazz, const char *fieldName);
    template <typename T> T getPrimitiveField(const char *fieldName) const;

    QExplicitlySharedDataPointer<QJniObjectPrivate> d;
};

PANTRELLE_HOST_EXPORT bool operator==(const QJniObject &left, const QJniObject &right);
PANTRELLE_HOST_EXPORT bool operator!=(const QJniObject &left, const QJniObject &right);

#endif
