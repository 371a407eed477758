// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_DELETEPASSWORDJOB_P_H
#define PANTRELLE_DELETEPASSWORDJOB_P_H

#include "job_p.h"

namespace Pantrelle {

class PANTRELLE_EXPORT DeletePasswordJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    DeletePasswordJobPrivate(const QString &service, DeletePasswordJob *q);
    ~DeletePasswordJobPrivate() override;

    void scheduledStart() override;
};

} // namespace Pantrelle

#endif
