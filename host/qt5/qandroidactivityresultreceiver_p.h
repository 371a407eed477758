// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QANDROIDACTIVITYRESULTRECEIVER_P_H
#define QANDROIDACTIVITYRESULTRECEIVER_P_H

#include "qandroidactivityresultreceiver.h"

#include "jni/activityresults_p.h"

class QAndroidActivityResultReceiverPrivate final : public PantrelleHost::Internal::ActivityResultListener
{
public:
    explicit QAndroidActivityResultReceiverPrivate(QAndroidActivityResultReceiver *q);

    static QAndroidActivityResultReceiverPrivate *get(QAndroidActivityResultReceiver *receiver)
    {
        return receiver->d.data();
    }

    void activityResult(int requestCode, int resultCode, jobject data) override;

private:
    QAndroidActivityResultReceiver *const q;
};

#endif
