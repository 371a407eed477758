// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/movepasswordjob_p.h"

#include "backends/backend_p.h"

namespace Pantrelle {

MovePasswordJob::MovePasswordJob(const QString &service, QObject *parent)
    : Job(new MovePasswordJobPrivate(service, this), parent)
{
}

MovePasswordJob::~MovePasswordJob() = default;

bool MovePasswordJob::allEntries() const
{
    return MovePasswordJobPrivate::get(this)->allEntries;
}

void MovePasswordJob::setAllEntries(bool allEntries)
{
    MovePasswordJobPrivate::get(this)->allEntries = allEntries;
}

Protections MovePasswordJob::protections() const
{
    return MovePasswordJobPrivate::get(this)->protections;
}

void MovePasswordJob::setProtections(Protections protections)
{
    MovePasswordJobPrivate::get(this)->protections = protections;
}

int MovePasswordJob::userAuthenticationValidity() const
{
    return MovePasswordJobPrivate::get(this)->userAuthenticationValidity;
}

void MovePasswordJob::setUserAuthenticationValidity(int seconds)
{
    MovePasswordJobPrivate::get(this)->userAuthenticationValidity = seconds;
}

SecurityLevel MovePasswordJob::securityLevel() const
{
    return MovePasswordJobPrivate::get(this)->achieved.level;
}

Protections MovePasswordJob::achievedProtections() const
{
    return MovePasswordJobPrivate::get(this)->achieved.protections;
}

MovePasswordJobPrivate::MovePasswordJobPrivate(const QString &service, MovePasswordJob *q)
    : JobPrivate(service, q)
    , protections(WritePasswordJob::defaultProtections())
    , userAuthenticationValidity(WritePasswordJob::defaultUserAuthenticationValidity())
{
}

MovePasswordJobPrivate::~MovePasswordJobPrivate() = default;

void MovePasswordJobPrivate::scheduledStart()
{
    currentBackend().movePassword(this);
}

} // namespace Pantrelle
