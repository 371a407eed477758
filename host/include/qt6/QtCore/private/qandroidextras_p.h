// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_QANDROIDEXTRAS_P_H
#define PANTRELLEHOST_QANDROIDEXTRAS_P_H

// Takes the place of Qt Core's private header of the same name, which a device build reaches
// through Qt6::CorePrivate: the host's include directory comes first, and the host links no
// private Qt target. It declares the activity-result part of Qt's, with Qt's signatures.

#include <jni.h>

#include <QtCore/qglobal.h>
#include <QtCore/qscopedpointer.h>

#include "../../qjniobject.h"
#include "pantrellehost_export.h"

QT_BEGIN_NAMESPACE

class QAndroidActivityResultReceiverPrivate;

// Receives the results of the activities that QtAndroidPrivate::startActivity() started with it,
// on Android's main thread (the host's "main" thread).
class PANTRELLE_HOST_EXPORT QAndroidActivityResultReceiver
{
public:
    QAndroidActivityResultReceiver();
    virtual ~QAndroidActivityResultReceiver();
    virtual void handleActivityResult(int receiverRequestCode, int resultCode, const QJniObject &data) = 0;

private:
    friend class QAndroidActivityResultReceiverPrivate;
    Q_DISABLE_COPY(QAndroidActivityResultReceiver)

    QScopedPointer<QAndroidActivityResultReceiverPrivate> d;
};

namespace QtAndroidPrivate {
// Starts the intent's activity from the process's activity and returns at once; nothing without
// one. Its result reaches resultReceiver later, on Android's main thread, with receiverRequestCode.
PANTRELLE_HOST_EXPORT void startActivity(const QJniObject &intent, int receiverRequestCode,
                                         QAndroidActivityResultReceiver *resultReceiver = nullptr);
}

QT_END_NAMESPACE

#endif
