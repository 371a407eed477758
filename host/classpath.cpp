// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "classpath_p.h"

#include <dlfcn.h>

namespace PantrelleHost {
namespace Internal {

namespace {

std::string directoryOfThisLibrary()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&hostJarPath), &info) == 0 || !info.dli_fname)
        return std::string(".");
    const std::string library = info.dli_fname;
    const auto slash = library.rfind('/');
    return slash == std::string::npos ? std::string(".") : library.substr(0, slash);
}

}

std::string hostJarPath()
{
    return directoryOfThisLibrary() + "/" PANTRELLE_HOST_JAR_FROM_LIBRARY;
}

std::string classPath()
{
    return hostJarPath() + ":" PANTRELLE_HOST_BOUNCY_CASTLE_CLASS_PATH;
}

}
}
