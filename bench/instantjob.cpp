// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "instantjob.h"

#include "job_p.h"

class InstantJobPrivate : public Pantrelle::JobPrivate
{
public:
    explicit InstantJobPrivate(InstantJob *q)
        : JobPrivate(QStringLiteral("bench"), q)
    {
    }

    void scheduledStart() override
    {
        static_cast<InstantJob *>(q)->emitFinished();
    }
};

InstantJob::InstantJob(QObject *parent)
    : Job(new InstantJobPrivate(this), parent)
{
}
