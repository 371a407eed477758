// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_HOSTJNIAPI_H
#define PANTRELLE_TESTS_HOSTJNIAPI_H

// The host's JNI object and environment under the names of the Qt major built for, for the
// tests of the host itself, which use nothing of the library.
#include <QtGlobal>

#if QT_VERSION_MAJOR == 5
#include <QAndroidJniEnvironment>
#include <QAndroidJniObject>
using JniObject = QAndroidJniObject;
using JniEnvironment = QAndroidJniEnvironment;
#else
#include <QJniEnvironment>
#include <QJniObject>
using JniObject = QJniObject;
using JniEnvironment = QJniEnvironment;
#endif

#endif
