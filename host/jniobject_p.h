// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_JNIOBJECT_P_H
#define PANTRELLEHOST_JNIOBJECT_P_H

#include "qandroidjniobject.h"

#include "membercache_p.h"

#include <atomic>

class QAndroidJniObjectPrivate : public QSharedData
{
public:
    QAndroidJniObjectPrivate(jobject globalRef, const PantrelleHost::Internal::ClassEntry *clazz);
    ~QAndroidJniObjectPrivate();
    Q_DISABLE_COPY(QAndroidJniObjectPrivate)

    // Takes over the local reference; null (and an invalid object) for a null reference.
    static QAndroidJniObject adoptLocalRef(JNIEnv *env, jobject localRef,
                                           const PantrelleHost::Internal::ClassEntry *clazz = nullptr);
    // As adoptLocalRef for a reference a Java call just returned: invalid while its exception is pending.
    static QAndroidJniObject adoptCallResult(JNIEnv *env, jobject localRef);

    // The runtime class, found on the first call that needs it.
    const PantrelleHost::Internal::ClassEntry *objectClass(JNIEnv *env) const;

    const jobject globalRef;

private:
    mutable std::atomic<const PantrelleHost::Internal::ClassEntry *> m_class;
};

#endif
