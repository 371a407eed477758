// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/unknownbackend_p.h"

#include "job_p.h"

namespace Pantrelle {

void UnknownBackend::refuse(JobPrivate *job) const
{
    job->emitFinishedWithError(NoBackendAvailable,
                               tr("PANTRELLE_BACKEND=%1 names no secret store; use host or secretservice")
                                   .arg(qEnvironmentVariable("PANTRELLE_BACKEND")));
}

const Backend &unknownBackend()
{
    static constexpr UnknownBackend backend;
    return backend;
}

} // namespace Pantrelle
