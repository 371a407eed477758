// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/readpasswordjob_p.h"

#include "backends/backend_p.h"

namespace Pantrelle {

ReadPasswordJob::ReadPasswordJob(const QString &service, QObject *parent)
    : Job(new ReadPasswordJobPrivate(service, this), parent)
{
}

ReadPasswordJob::~ReadPasswordJob() = default;

QString ReadPasswordJob::textData() const
{
    // The text ends at the first zero byte, where Qt 5's QString::fromUtf8 of a byte array stops;
    // Qt 6's decodes past it, and an entry must read the same under both majors.
    if (d->data.isNull())
        return QString();
    return QString::fromUtf8(d->data.constData(), int(qstrnlen(d->data.constData(), uint(d->data.size()))));
}

QByteArray ReadPasswordJob::binaryData() const
{
    return d->data;
}

bool ReadPasswordJob::isBinary() const
{
    return d->mode == JobPrivate::Binary;
}

SecurityLevel ReadPasswordJob::securityLevel() const
{
    return ReadPasswordJobPrivate::get(this)->achieved.level;
}

Protections ReadPasswordJob::achievedProtections() const
{
    return ReadPasswordJobPrivate::get(this)->achieved.protections;
}

ReadPasswordJobPrivate::ReadPasswordJobPrivate(const QString &service, ReadPasswordJob *q)
    : JobPrivate(service, q)
{
}

ReadPasswordJobPrivate::~ReadPasswordJobPrivate() = default;

void ReadPasswordJobPrivate::scheduledStart()
{
    currentBackend().readPassword(this);
}

// No wallet replies arrive; the slots only keep the class's meta-object and virtual table fixed.
void ReadPasswordJobPrivate::kwalletOpenFinished(QDBusPendingCallWatcher *)
{
}

void ReadPasswordJobPrivate::kwalletEntryTypeFinished(QDBusPendingCallWatcher *)
{
}

void ReadPasswordJobPrivate::kwalletFinished(QDBusPendingCallWatcher *)
{
}

} // namespace Pantrelle
