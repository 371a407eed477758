// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ENTRYSECURITY_P_H
#define PANTRELLE_ENTRYSECURITY_P_H

#include <pantrelle/keychain.h>

namespace Pantrelle {

// What the key store says it enforces on an entry's key, as a read or write found it.
struct EntrySecurity
{
    SecurityLevel level = UnknownSecurityLevel;
    Protections protections;
};

} // namespace Pantrelle

#endif
