// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ACTIVITYRESULT_P_H
#define PANTRELLE_ACTIVITYRESULT_P_H

// Qt's activity-result API under one name for both majors: jni::ActivityResultReceiver, whose
// handleActivityResult(int requestCode, int resultCode, const JniObject &data) Android calls on
// its main thread, and jni::startActivity(intent, requestCode, receiver), which starts the
// intent's activity from the application's activity and returns at once. Qt 5 offers it in Qt
// Android Extras, Qt 6 only in Qt Core's private API.

#include <QtGlobal>

#if QT_VERSION_MAJOR == 5
#include "backends/android/jni/activityresult_qt5_p.h"
#else
#include "backends/android/jni/activityresult_qt6_p.h"
#endif

#endif
