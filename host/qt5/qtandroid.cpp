// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "qtandroid.h"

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

}
