// SPDX-FileCopyrightText: 2027 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_HOSTWITHOUTVMBACKEND_P_H
#define PANTRELLE_HOSTWITHOUTVMBACKEND_P_H

#include "backends/refusingbackend_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

namespace Pantrelle {

// The host key store of a process whose Java VM could not start (no JDK where JAVA_HOME points,
// options the VM refused): every job fails with NoBackendAvailable and the host's reason, where
// the key store code would otherwise call into a VM that is not there.
class HostWithoutVmBackend final : public RefusingBackend
{
    Q_DECLARE_TR_FUNCTIONS(Pantrelle::HostWithoutVmBackend)
public:
    // failure: the host's reason, which the process keeps, since its VM starts at most once.
    explicit HostWithoutVmBackend(const QString &failure);

protected:
    void refuse(JobPrivate *job) const override;

private:
    const QString failure;
};

} // namespace Pantrelle

#endif
