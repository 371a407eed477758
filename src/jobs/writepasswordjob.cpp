// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/writepasswordjob_p.h"

#include "backends/backend_p.h"

namespace Pantrelle {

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

WritePasswordJobPrivate::WritePasswordJobPrivate(const QString &service, WritePasswordJob *q)
    : JobPrivate(service, q)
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
