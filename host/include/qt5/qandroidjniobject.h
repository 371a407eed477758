// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QANDROIDJNIOBJECT_H
#define QANDROIDJNIOBJECT_H

#include <jni.h>

#include <QtCore/qshareddata.h>
#include <QtCore/qstring.h>

#include "pantrellehost_export.h"

class QAndroidJniObjectPrivate;

// A Java object held through a JNI global reference. Copies share the reference; the last copy
// releases it. Exceptions thrown by the called Java code stay pending for the caller.
class PANTRELLE_HOST_EXPORT QAndroidJniObject
{
public:
    QAndroidJniObject();
    explicit QAndroidJniObject(const char *className);
    explicit QAndroidJniObject(const char *className, const char *signature, ...);
    explicit QAndroidJniObject(jclass clazz);
    explicit QAndroidJniObject(jclass clazz, const char *signature, ...);
    QAndroidJniObject(jobject object);
    QAndroidJniObject(const QAndroidJniObject &other);
    QAndroidJniObject &operator=(const QAndroidJniObject &other);
    ~QAndroidJniObject();

    template <typename T> T object() const;
    jobject object() const;

    template <typename T> T callMethod(const char *methodName) const;
    template <typename T> T callMethod(const char *methodName, const char *signature, ...) const;
    template <typename T> QAndroidJniObject callObjectMethod(const char *methodName) const;
    QAndroidJniObject callObjectMethod(const char *methodName, const char *signature, ...) const;

    template <typename T> static T callStaticMethod(const char *className, const char *methodName);
    template <typename T>
    static T callStaticMethod(const char *className, const char *methodName, const char *signature, ...);
    template <typename T> static T callStaticMethod(jclass clazz, const char *methodName);
    template <typename T>
    static T callStaticMethod(jclass clazz, const char *methodName, const char *signature, ...);
    template <typename T>
    static QAndroidJniObject callStaticObjectMethod(const char *className, const char *methodName);
    static QAndroidJniObject callStaticObjectMethod(const char *className, const char *methodName,
                                                    const char *signature, ...);
    template <typename T> static QAndroidJniObject callStaticObjectMethod(jclass clazz, const char *methodName);
    static QAndroidJniObject callStaticObjectMethod(jclass clazz, const char *methodName,
                                                    const char *signature, ...);

    template <typename T> static T getStaticField(const char *className, const char *fieldName);
    template <typename T> static T getStaticField(jclass clazz, const char *fieldName);
    static QAndroidJniObject getStaticObjectField(const char *className, const char *fieldName,
                                                  const char *signature);
    template <typename T>
    static QAndroidJniObject getStaticObjectField(const char *className, const char *fieldName);
    static QAndroidJniObject getStaticObjectField(jclass clazz, const char *fieldName, const char *signature);

    template <typename T> T getField(const char *fieldName) const;
    QAndroidJniObject getObjectField(const char *fieldName, const char *signature) const;
    template <typename T> QAndroidJniObject getObjectField(const char *fieldName) const;

    static QAndroidJniObject fromString(const QString &string);
    static QAndroidJniObject fromLocalRef(jobject localRef);
    QString toString() const;

    bool isValid() const;
    static bool isClassAvailable(const char *className);

private:
    friend class QAndroidJniObjectPrivate;

    QExplicitlySharedDataPointer<QAndroidJniObjectPrivate> d;
};

PANTRELLE_HOST_EXPORT bool operator==(const QAndroidJniObject &left, const QAndroidJniObject &right);
PANTRELLE_HOST_EXPORT bool operator!=(const QAndroidJniObject &left, const QAndroidJniObject &right);

#endif
