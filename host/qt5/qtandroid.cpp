// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "qtandroid.h"

#include "qandroidactivityresultreceiver_p.h"

#include "vm/javavm_p.h"

namespace QtAndroid {

QAndroidJniObject androidActivity()
{
    return QAndroidJniObject::callStaticObjectMethod("org/pantrelle/host/HostPlatform", "currentActivity",
                                                     "()Landroid/app/Activity;");
}

// As on a device, the activity while there is one and otherwise the context that the process
// still has (a device's service, the host's application).
QAndroidJniObject androidContext()
{
    return QAndroidJniObject::callStaticObjectMethod("org/pantrelle/host/HostPlatform", "currentContext",
                                                     "()Landroid/content/Context;");
}

// Qt starts the activity with a request code of its own, which it maps back to the receiver's;
// an exception of the start stays pending for the caller, as Qt Android Extras' calls leave it.
void startActivity(const QAndroidJniObject &intent, int receiverRequestCode,
                   QAndroidActivityResultReceiver *resultReceiver)
{
    if (!androidActivity().isValid())
        return;
    JNIEnv *env = PantrelleHost::Internal::jniEnvironment();
    const int requestCode = resultReceiver
        ? PantrelleHost::Internal::globalRequestCode(
              env, QAndroidActivityResultReceiverPrivate::get(resultReceiver), receiverRequestCode)
        : -1;
    QAndroidJniObject::callStaticMethod<void>("org/pantrelle/host/HostPlatform", "startActivityForResult",
                                              "(Landroid/content/Intent;I)V", intent.object(), jint(requestCode));
}

}
