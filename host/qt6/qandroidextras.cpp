// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <QtCore/private/qandroidextras_p.h>

#include "qandroidactivityresultreceiver_p.h"

#include "vm/javavm_p.h"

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
    q->handleActivityResult(requestCode, resultCode, QJniObject(data));
}

namespace QtAndroidPrivate {

// Qt starts the activity with a request code of its own, which it maps back to the receiver's; an
// exception of the start is described and cleared, as Qt 6's calls do.
void startActivity(const QJniObject &intent, int receiverRequestCode, QAndroidActivityResultReceiver *resultReceiver)
{
    const QJniObject activity = QJniObject::callStaticObjectMethod("org/pantrelle/host/HostPlatform",
                                                                   "currentActivity", "()Landroid/app/Activity;");
    if (!activity.isValid())
        return;
    JNIEnv *env = PantrelleHost::Internal::jniEnvironment();
    const int requestCode = resultReceiver
        ? PantrelleHost::Internal::globalRequestCode(
              env, QAndroidActivityResultReceiverPrivate::get(resultReceiver), receiverRequestCode)
        : -1;
    QJniObject::callStaticMethod<void>("org/pantrelle/host/HostPlatform", "startActivityForResult",
                                       "(Landroid/content/Intent;I)V", intent.object(), jint(requestCode));
}

}
