// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_DELETEALLPASSWORDSJOB_P_H
#define PANTRELLE_DELETEALLPASSWORDSJOB_P_H

#include "job_p.h"

namespace Pantrelle {

class PANTRELLE_EXPORT DeleteAllPasswordsJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    DeleteAllPasswordsJobPrivate(const QString &service, DeleteAllPasswordsJob *q);
    ~DeleteAllPasswordsJobPrivate() override;

    void scheduledStart() override;
};

} // namespace Pantrelle

#endif
