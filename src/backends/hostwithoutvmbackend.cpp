// SPDX-FileCopyrightText: 2027 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/hostwithoutvmbackend_p.h"

#include "job_p.h"

#include <pantrellehost/hostplatform.h>

namespace Pantrelle {

void HostWithoutVmBackend::refuse(JobPrivate *job) const
{
    job->emitFinishedWithError(NoBackendAvailable, tr("The host key store has no Java VM: %1")
                                                       .arg(PantrelleHost::javaVmStartFailure()));
}

const Backend &hostWithoutVmBackend()
{
    static constexpr HostWithoutVmBackend backend;
    return backend;
}

} // namespace Pantrelle
