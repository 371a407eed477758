// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QTANDROID_H
#define QTANDROID_H

#include "qandroidactivityresultreceiver.h"
#include "qandroidjniobject.h"

namespace QtAndroid {
// The process's activity; invalid when there is none.
PANTRELLE_HOST_EXPORT QAndroidJniObject androidActivity();
PANTRELLE_HOST_EXPORT QAndroidJniObject androidContext();
// Starts the intent's activity from the process's activity and returns at once; nothing without
// one. Its result reaches resultReceiver later, on Android's main thread, with receiverRequestCode.
PANTRELLE_HOST_EXPORT void startActivity(const QAndroidJniObject &intent, int receiverRequestCode,
                                         QAndroidActivityResultReceiver *resultReceiver = nullptr);
}

#endif
