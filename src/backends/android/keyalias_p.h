// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_KEYALIAS_P_H
#define PANTRELLE_KEYALIAS_P_H

#include <QString>

namespace Pantrelle {

// Names an entry's key pair in the key store. Nothing is escaped: key pairs already stored under
// such aliases must stay reachable, so service "a/b" with key "c" and service "a" with key "b/c"
// share one key pair.
inline QString keyAlias(const QString &service, const QString &key)
{
    return service + QLatin1Char('/') + key;
}

} // namespace Pantrelle

#endif
