// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_MOVEPASSWORDJOB_P_H
#define PANTRELLE_MOVEPASSWORDJOB_P_H

#include "job_p.h"
#include "jobs/entrysecurity_p.h"

namespace Pantrelle {

class PANTRELLE_EXPORT MovePasswordJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    MovePasswordJobPrivate(const QString &service, MovePasswordJob *q);
    ~MovePasswordJobPrivate() override;

    static MovePasswordJobPrivate *get(const MovePasswordJob *job)
    {
        return static_cast<MovePasswordJobPrivate *>(static_cast<const Job *>(job)->d);
    }

    void scheduledStart() override;

    bool allEntries = false;
    Protections protections;
    int userAuthenticationValidity;
    // Set by a successful move of one entry.
    EntrySecurity achieved;
};

} // namespace Pantrelle

#endif
