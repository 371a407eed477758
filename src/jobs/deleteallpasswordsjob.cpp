// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/deleteallpasswordsjob_p.h"

#include "backends/backend_p.h"

namespace Pantrelle {

DeleteAllPasswordsJob::DeleteAllPasswordsJob(const QString &service, QObject *parent)
    : Job(new DeleteAllPasswordsJobPrivate(service, this), parent)
{
}

DeleteAllPasswordsJob::~DeleteAllPasswordsJob() = default;

DeleteAllPasswordsJobPrivate::DeleteAllPasswordsJobPrivate(const QString &service, DeleteAllPasswordsJob *q)
    : JobPrivate(service, q)
{
}

DeleteAllPasswordsJobPrivate::~DeleteAllPasswordsJobPrivate() = default;

void DeleteAllPasswordsJobPrivate::scheduledStart()
{
    currentBackend().deleteAllPasswords(this);
}

} // namespace Pantrelle
