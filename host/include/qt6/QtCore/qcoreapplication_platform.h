// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_QCOREAPPLICATION_PLATFORM_H
#define PANTRELLEHOST_QCOREAPPLICATION_PLATFORM_H

// Takes the place of Qt Core's header of the same name, which qcoreapplication.h includes and
// which declares the Android application only for Android: the host's target gives this
// directory as an ordinary include directory, in the build tree and in the installed package,
// and the compiler searches those before Qt's, which are system ones. So <QCoreApplication>
// brings the host's application interface, as it brings Qt's on a device. It includes what
// Qt's includes.

#include <QtCore/qglobal.h>
#include <QtCore/qnativeinterface.h>
#include <QtCore/qcoreapplication.h>

#include <jni.h>

#include "pantrellehost_export.h"

QT_BEGIN_NAMESPACE

namespace QNativeInterface {

// The application as Qt 6 describes it on Android.
struct PANTRELLE_HOST_EXPORT QAndroidApplication
{
    QT_DECLARE_NATIVE_INTERFACE(QAndroidApplication, 1, QCoreApplication)
    // The current activity, or without one the host's application, which stands in for a
    // device's service; held by the host, as Qt holds the context it hands out.
    static jobject context();
    // Whether context() is an activity.
    static bool isActivityContext();
};

}

QT_END_NAMESPACE

#endif
