// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_GNOMEKEYRING_P_H
#define PANTRELLE_GNOMEKEYRING_P_H

#include <pantrelle/pantrelle_export.h>

#include <QtCore/QLibrary>

// Nothing creates it on Android; it exists so that the library's exported classes and their
// meta-objects are the same on every platform.
class PANTRELLE_EXPORT GnomeKeyring : private QLibrary
{
    Q_OBJECT
};

#endif
