// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ACTIVITYRESULT_QT5_P_H
#define PANTRELLE_ACTIVITYRESULT_QT5_P_H

#include "backends/android/jni/javacall_p.h"

#include <QAndroidActivityResultReceiver>
#include <QtAndroid>

namespace Pantrelle {
namespace jni {

using ActivityResultReceiver = QAndroidActivityResultReceiver;

// A Java exception of the start stays pending, for the caller's exception test.
inline void startActivity(const JniObject &intent, int requestCode, ActivityResultReceiver *receiver)
{
    QtAndroid::startActivity(intent, requestCode, receiver);
}

} // namespace jni
} // namespace Pantrelle

#endif
