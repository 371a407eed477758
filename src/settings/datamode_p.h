// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_DATAMODE_P_H
#define PANTRELLE_DATAMODE_P_H

#include <QtCore/QString>

namespace Pantrelle {

// How an entry's data was written: as text (the UTF-8 bytes of a string) or as bytes. The
// underlying type is fixed so that any int read from elsewhere is a value of the type, as
// dataModeToString() expects of the values it has no name for.
enum class DataMode : int {
    Text = 0,
    Binary = 1
};

// The stored form of mode: "Text" or "Binary"; null for a value without a name.
QString dataModeToString(DataMode mode);
// The mode of a stored form; an unrecognised one is logged and read as text.
DataMode stringToDataMode(const QString &mode);

} // namespace Pantrelle

#endif
