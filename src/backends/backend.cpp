// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/backend_p.h"

#include "backends/android/androidkeystorebackend_p.h"

#include <QtCore/qglobal.h>

#ifndef Q_OS_ANDROID
#include "backends/hostwithoutvmbackend_p.h"
#include "backends/secretservice/secretservicebackend_p.h"
#include "backends/unknownbackend_p.h"

#include <pantrellehost/hostplatform.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#endif

namespace Pantrelle {

#ifdef Q_OS_ANDROID

const Backend &currentBackend()
{
    return androidKeyStoreBackend();
}

#else

namespace {

// A device always has its VM; the host may have none, and its key store code must then not run.
const Backend &hostKeyStoreBackend()
{
    const QString failure = PantrelleHost::javaVmStartFailure();
    if (failure.isEmpty())
        return androidKeyStoreBackend();
    static const HostWithoutVmBackend withoutVm(failure);
    return withoutVm;
}

} // namespace

// A desktop keeps its entries in the user's keyring. The host key store, Android's twin, is
// taken while a test kit's device exists or when the environment asks for it. The variable is
// read at every start, not cached: tests and tools set it at run time, and reading it costs far
// less than one call on the bus.
const Backend &currentBackend()
{
    const QByteArray chosen = qgetenv("PANTRELLE_BACKEND");
    if (chosen.isEmpty())
        return PantrelleHost::isTestDeviceActive() ? hostKeyStoreBackend() : secretServiceBackend();
    if (chosen == "host")
        return hostKeyStoreBackend();
    if (chosen == "secretservice")
        return secretServiceBackend();
    return unknownBackend();
}

#endif

} // namespace Pantrelle
