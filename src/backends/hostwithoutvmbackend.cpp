// SPDX-FileCopyrightText: 2027 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/hostwithoutvmbackend_p.h"

#include "job_p.h"

namespace Pantrelle {

HostWithoutVmBackend::HostWithoutVmBackend(const QString &failure)
    : failure(failure)
{
}

void HostWithoutVmBackend::refuse(JobPrivate *job) const
{
    job->emitFinishedWithError(NoBackendAvailable, tr("The host key store has no Java VM: %1").arg(failure));
}

} // namespace Pantrelle
