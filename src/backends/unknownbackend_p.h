// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_UNKNOWNBACKEND_P_H
#define PANTRELLE_UNKNOWNBACKEND_P_H

#include "backends/refusingbackend_p.h"

#include <QtCore/QCoreApplication>

namespace Pantrelle {

// The store of a PANTRELLE_BACKEND that names none: every job fails with NoBackendAvailable and
// a message that quotes the value, since guessing a store would put secrets where the user did
// not ask for them.
class UnknownBackend final : public RefusingBackend
{
    Q_DECLARE_TR_FUNCTIONS(Pantrelle::UnknownBackend)
public:
    constexpr UnknownBackend() = default;

protected:
    void refuse(JobPrivate *job) const override;
};

const Backend &unknownBackend();

} // namespace Pantrelle

#endif
