// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "jobs/listpasswordsjob_p.h"

#include "backends/backend_p.h"

namespace Pantrelle {

ListPasswordsJob::ListPasswordsJob(const QString &service, QObject *parent)
    : Job(new ListPasswordsJobPrivate(service, this), parent)
{
}

ListPasswordsJob::~ListPasswordsJob() = default;

QStringList ListPasswordsJob::keys() const
{
    return ListPasswordsJobPrivate::get(this)->keys;
}

QStringList ListPasswordsJob::keyPairsWithoutData() const
{
    return ListPasswordsJobPrivate::get(this)->keyPairsWithoutData;
}

QStringList ListPasswordsJob::dataWithoutKeyPair() const
{
    return ListPasswordsJobPrivate::get(this)->dataWithoutKeyPair;
}

ListPasswordsJobPrivate::ListPasswordsJobPrivate(const QString &service, ListPasswordsJob *q)
    : JobPrivate(service, q)
{
}

ListPasswordsJobPrivate::~ListPasswordsJobPrivate() = default;

void ListPasswordsJobPrivate::scheduledStart()
{
    currentBackend().listPasswords(this);
}

} // namespace Pantrelle
