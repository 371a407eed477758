// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SERVICESETTINGSNAME_P_H
#define PANTRELLE_SERVICESETTINGSNAME_P_H

#include <QtCore/QString>

namespace Pantrelle {

// Whether the settings that QSettings opens for organisation = service and no application are a
// file inside the configuration directory that QSettings can save. Qt makes the file's path by
// appending "/" + service + ".conf" to that directory and then lets the path's "." and ".." parts
// act, so ".." parts could lead the file (and the files beside it) anywhere. Refused as well: the
// empty name, for which Qt has no file; a NUL, at which the system's name ends; and a part too
// long for a file name, which Qt cannot save again. "/" parts stay subfolders, as they always were.
bool serviceNamesSettingsFile(const QString &service);

} // namespace Pantrelle

#endif
