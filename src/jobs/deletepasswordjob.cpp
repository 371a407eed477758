// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/deletepasswordjob_p.h"

#include "backends/backend_p.h"

namespace Pantrelle {

DeletePasswordJob::DeletePasswordJob(const QString &service, QObject *parent)
    : Job(new DeletePasswordJobPrivate(service, this), parent)
{
}

DeletePasswordJob::~DeletePasswordJob() = default;

DeletePasswordJobPrivate::DeletePasswordJobPrivate(const QString &service, DeletePasswordJob *q)
    : JobPrivate(service, q)
{
}

DeletePasswordJobPrivate::~DeletePasswordJobPrivate() = default;

void DeletePasswordJobPrivate::scheduledStart()
{
    currentBackend().deletePassword(this);
}

} // namespace Pantrelle
