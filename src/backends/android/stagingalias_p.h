// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_STAGINGALIAS_P_H
#define PANTRELLE_STAGINGALIAS_P_H

#include "backends/android/jni/javasecurity_p.h"

#include <QString>

namespace Pantrelle {

// The alias of the key under which a move keeps an entry's secret aside while it replaces the
// entry's own key, which can be neither renamed nor kept twice under one alias.
//
// Every entry's alias is service + "/" + key, so it holds a "/"; this one holds none, and no entry
// can ever have it, whatever its names. It is "pantrelle_staging_" and the SHA-256 of the service,
// "/" and the key as the settings keep it (repeated, leading and trailing slashes folded), in hex:
// a listing, which knows only the settings' spelling of an entry whose key is gone, finds it
// again, and its 82 characters of ASCII letters, digits and "_" pass unchanged through every key
// store Android has had, the file names of the old one included.
QString stagingAlias(const QString &service, const QString &key);

// Whether alias is a staging alias, never an entry's.
bool isStagingAlias(const QString &alias);

// Whether the key store holds a key pair under alias, not a protected key or nothing; false too
// when it cannot be opened.
bool holdsKeyPair(const QString &alias);

// Removes the key of stagingAlias from keyStore, where there is one; false when it stays.
bool removeStagingKey(const java::security::KeyStore &keyStore, const QString &stagingAlias);

} // namespace Pantrelle

#endif
