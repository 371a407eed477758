// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ACTIVITYRESULT_QT6_P_H
#define PANTRELLE_ACTIVITYRESULT_QT6_P_H

#include "backends/android/jni/javacall_p.h"

// Qt Core's private API (Qt6::CorePrivate): Qt 6 made Qt Android Extras' activity results no
// public API, and it is the one way to Qt's activity's onActivityResult().
#include <QtCore/private/qandroidextras_p.h>

namespace Pantrelle {
namespace jni {

using ActivityResultReceiver = QAndroidActivityResultReceiver;

// Qt describes and clears a Java exception of the start itself.
inline void startActivity(const JniObject &intent, int requestCode, ActivityResultReceiver *receiver)
{
    QtAndroidPrivate::startActivity(intent, requestCode, receiver);
}

} // namespace jni
} // namespace Pantrelle

#endif
