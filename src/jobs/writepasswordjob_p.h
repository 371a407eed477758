// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_WRITEPASSWORDJOB_P_H
#define PANTRELLE_WRITEPASSWORDJOB_P_H

#include "job_p.h"
#include "jobs/entrysecurity_p.h"

namespace Pantrelle {

class PANTRELLE_EXPORT WritePasswordJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    WritePasswordJobPrivate(const QString &service, WritePasswordJob *q);
    ~WritePasswordJobPrivate() override;

    static WritePasswordJobPrivate *get(const WritePasswordJob *job)
    {
        return static_cast<WritePasswordJobPrivate *>(static_cast<const Job *>(job)->d);
    }

    void scheduledStart() override;

    // Ends the run with the error of data over 1 MB and returns true, or returns false: beyond
    // that bound the settings file and every copy on the way to the store grow unreasonably.
    bool refuseOversizedData();

    bool envelopeForSmallData = false;
    Protections protections;
    int userAuthenticationValidity;
    // Set by a successful run.
    EntrySecurity achieved;
};

} // namespace Pantrelle

#endif
