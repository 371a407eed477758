// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_AUTHENTICATEUSERJOB_P_H
#define PANTRELLE_AUTHENTICATEUSERJOB_P_H

#include "job_p.h"

namespace Pantrelle {

class PANTRELLE_EXPORT AuthenticateUserJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    explicit AuthenticateUserJobPrivate(AuthenticateUserJob *q);
    ~AuthenticateUserJobPrivate() override;

    static AuthenticateUserJobPrivate *get(AuthenticateUserJob *job)
    {
        return static_cast<AuthenticateUserJobPrivate *>(static_cast<Job *>(job)->d);
    }
    static const AuthenticateUserJobPrivate *get(const AuthenticateUserJob *job)
    {
        return static_cast<const AuthenticateUserJobPrivate *>(static_cast<const Job *>(job)->d);
    }

    void scheduledStart() override;

    QString title;
    QString description;
};

} // namespace Pantrelle

#endif
