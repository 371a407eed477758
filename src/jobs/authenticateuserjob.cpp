// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/authenticateuserjob_p.h"

#include "backends/backend_p.h"

namespace Pantrelle {

AuthenticateUserJob::AuthenticateUserJob(QObject *parent)
    : Job(new AuthenticateUserJobPrivate(this), parent)
{
}

AuthenticateUserJob::~AuthenticateUserJob() = default;

QString AuthenticateUserJob::title() const
{
    return AuthenticateUserJobPrivate::get(this)->title;
}

void AuthenticateUserJob::setTitle(const QString &title)
{
    AuthenticateUserJobPrivate::get(this)->title = title;
}

QString AuthenticateUserJob::description() const
{
    return AuthenticateUserJobPrivate::get(this)->description;
}

void AuthenticateUserJob::setDescription(const QString &description)
{
    AuthenticateUserJobPrivate::get(this)->description = description;
}

// The user authenticates for the whole device, not for one entry, so the job has no service.
AuthenticateUserJobPrivate::AuthenticateUserJobPrivate(AuthenticateUserJob *q)
    : JobPrivate(QString(), q)
{
}

AuthenticateUserJobPrivate::~AuthenticateUserJobPrivate() = default;

void AuthenticateUserJobPrivate::scheduledStart()
{
    currentBackend().authenticateUser(this);
}

} // namespace Pantrelle
