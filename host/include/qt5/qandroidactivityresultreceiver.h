// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QANDROIDACTIVITYRESULTRECEIVER_H
#define QANDROIDACTIVITYRESULTRECEIVER_H

#include "qandroidjniobject.h"

#include <QtCore/qglobal.h>
#include <QtCore/qscopedpointer.h>

class QAndroidActivityResultReceiverPrivate;

// Receives the results of the activities that QtAndroid::startActivity() started with it, on
// Android's main thread (the host's "main" thread), as Qt Android Extras declares it.
class PANTRELLE_HOST_EXPORT QAndroidActivityResultReceiver
{
public:
    QAndroidActivityResultReceiver();
    virtual ~QAndroidActivityResultReceiver();
    virtual void handleActivityResult(int receiverRequestCode, int resultCode, const QAndroidJniObject &data) = 0;

private:
    friend class QAndroidActivityResultReceiverPrivate;
    Q_DISABLE_COPY(QAndroidActivityResultReceiver)

    QScopedPointer<QAndroidActivityResultReceiverPrivate> d;
};

#endif
