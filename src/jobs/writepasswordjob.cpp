// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/writepasswordjob_p.h"

#include "backends/backend_p.h"

#include <atomic>

namespace Pantrelle {

namespace {

std::atomic<int> protectionsByDefault{NoProtection};
std::atomic<int> userAuthenticationValidityByDefault{0};

} // namespace

WritePasswordJob::WritePasswordJob(const QString &service, QObject *parent)
    : Job(new WritePasswordJobPrivate(service, this), parent)
{
}

WritePasswordJob::~WritePasswordJob() = default;

void WritePasswordJob::setTextData(const QString &data)
{
    d->data = data.toUtf8();
    d->mode = JobPrivate::Text;
}

void WritePasswordJob::setBinaryData(const QByteArray &data)
{
    d->data = data;
    d->mode = JobPrivate::Binary;
}

bool WritePasswordJob::envelopeForSmallData() const
{
    return WritePasswordJobPrivate::get(this)->envelopeForSmallData;
}

void WritePasswordJob::setEnvelopeForSmallData(bool envelope)
{
    WritePasswordJobPrivate::get(this)->envelopeForSmallData = envelope;
}

Protections WritePasswordJob::protections() const
{
    return WritePasswordJobPrivate::get(this)->protections;
}

void WritePasswordJob::setProtections(Protections protections)
{
    WritePasswordJobPrivate::get(this)->protections = protections;
}

int WritePasswordJob::userAuthenticationValidity() const
{
    return WritePasswordJobPrivate::get(this)->userAuthenticationValidity;
}

void WritePasswordJob::setUserAuthenticationValidity(int seconds)
{
    WritePasswordJobPrivate::get(this)->userAuthenticationValidity = seconds;
}

Protections WritePasswordJob::defaultProtections()
{
    return Protections(protectionsByDefault.load());
}

void WritePasswordJob::setDefaultProtections(Protections protections)
{
    protectionsByDefault.store(int(protections));
}

int WritePasswordJob::defaultUserAuthenticationValidity()
{
    return userAuthenticationValidityByDefault.load();
}

void WritePasswordJob::setDefaultUserAuthenticationValidity(int seconds)
{
    userAuthenticationValidityByDefault.store(seconds);
}

SecurityLevel WritePasswordJob::securityLevel() const
{
    return WritePasswordJobPrivate::get(this)->achieved.level;
}

Protections WritePasswordJob::achievedProtections() const
{
    return WritePasswordJobPrivate::get(this)->achieved.protections;
}

WritePasswordJobPrivate::WritePasswordJobPrivate(const QString &service, WritePasswordJob *q)
    : JobPrivate(service, q)
    , protections(WritePasswordJob::defaultProtections())
    , userAuthenticationValidity(WritePasswordJob::defaultUserAuthenticationValidity())
{
}

WritePasswordJobPrivate::~WritePasswordJobPrivate() = default;

bool WritePasswordJobPrivate::refuseOversizedData()
{
    constexpr int maximumDataSize = 1024 * 1024;
    if (data.size() <= maximumDataSize)
        return false;
    emitFinishedWithError(OperationFailed, tr("Data too large: an entry holds at most 1 MB (1048576 bytes)"));
    return true;
}

void WritePasswordJobPrivate::scheduledStart()
{
    currentBackend().writePassword(this);
}

} // namespace Pantrelle
