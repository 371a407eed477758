// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_LISTPASSWORDSJOB_P_H
#define PANTRELLE_LISTPASSWORDSJOB_P_H

#include "job_p.h"

#include <QtCore/QStringList>

namespace Pantrelle {

class PANTRELLE_EXPORT ListPasswordsJobPrivate : public JobPrivate
{
    Q_OBJECT
public:
    ListPasswordsJobPrivate(const QString &service, ListPasswordsJob *q);
    ~ListPasswordsJobPrivate() override;

    static const ListPasswordsJobPrivate *get(const ListPasswordsJob *job)
    {
        return static_cast<const ListPasswordsJobPrivate *>(static_cast<const Job *>(job)->d);
    }

    void scheduledStart() override;

    QStringList keys;
    QStringList keyPairsWithoutData;
    QStringList dataWithoutKeyPair;
};

} // namespace Pantrelle

#endif
