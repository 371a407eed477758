// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_READPASSWORDJOB_P_H
#define PANTRELLE_READPASSWORDJOB_P_H

#include "job_p.h"
#include "jobs/entrysecurity_p.h"

namespace Pantrelle {

class PANTRELLE_EXPORT ReadPasswordJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    ReadPasswordJobPrivate(const QString &service, ReadPasswordJob *q);
    ~ReadPasswordJobPrivate() override;

    void scheduledStart() override;

    static ReadPasswordJobPrivate *get(const ReadPasswordJob *job)
    {
        return static_cast<ReadPasswordJobPrivate *>(static_cast<const Job *>(job)->d);
    }

    // Set by a successful run.
    EntrySecurity achieved;

private Q_SLOTS:
    void kwalletOpenFinished(QDBusPendingCallWatcher *watcher) override;
    void kwalletEntryTypeFinished(QDBusPendingCallWatcher *watcher);
    void kwalletFinished(QDBusPendingCallWatcher *watcher) override;
};

} // namespace Pantrelle

#endif
