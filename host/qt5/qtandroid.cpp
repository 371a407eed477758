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

// The host has no services, so the activity is the only context there is.
QAndroidJniObject androidContext()
{
    return androidActivity();
}

}
