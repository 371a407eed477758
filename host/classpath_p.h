// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_CLASSPATH_P_H
#define PANTRELLEHOST_CLASSPATH_P_H

#include <string>

namespace PantrelleHost {
namespace Internal {

// The host jar: beside the installed library if it is there, else the one in the build tree.
std::string hostJarPath();
// The value of -Djava.class.path: the host jar and BouncyCastle.
std::string classPath();

}
}

#endif
