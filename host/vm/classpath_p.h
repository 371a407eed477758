// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_CLASSPATH_P_H
#define PANTRELLEHOST_CLASSPATH_P_H

#include <string>

namespace PantrelleHost {
namespace Internal {

// The host jar, at the same place relative to the library in the build tree and in an
// installation, wherever the prefix has been moved.
std::string hostJarPath();
// The value of -Djava.class.path: the host jar and BouncyCastle.
std::string classPath();
// Beside the host jar, the archive of the classes that a VM of ours loads, which a build with the
// command makes (see tools/makeclassarchive.cmake); there may be none.
std::string classArchivePath();
// The VM starts without the class path's files and then finds none of the host's classes; this
// says which file is missing, before the lookups fail.
void reportMissingClassPathEntries();

}
}

#endif
