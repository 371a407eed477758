// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "qandroidactivityresultreceiver.h"

#include "qandroidactivityresultreceiver_p.h"

QAndroidActivityResultReceiver::QAndroidActivityResultReceiver()
    : d(new QAndroidActivityResultReceiverPrivate(this))
{
}

QAndroidActivityResultReceiver::~QAndroidActivityResultReceiver()
{
    PantrelleHost::Internal::stopListening(d.data());
}

QAndroidActivityResultReceiverPrivate::QAndroidActivityResultReceiverPrivate(QAndroidActivityResultReceiver *q)
    : q(q)
{
}

void QAndroidActivityResultReceiverPrivate::activityResult(int requestCode, int resultCode, jobject data)
{
    q->handleActivityResult(requestCode, resultCode, QAndroidJniObject(data));
}
