// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QTANDROID_H
#define QTANDROID_H

#include "qandroidjniobject.h"

namespace QtAndroid {
// The process's activity; invalid when there is none.
PANTRELLE_HOST_EXPORT QAndroidJniObject androidActivity();
PANTRELLE_HOST_EXPORT QAndroidJniObject androidContext();
}

#endif
