// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/classpath_p.h"

#include <QtCore/qlogging.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>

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

std::string classArchivePath()
{
    return directoryOfThisLibrary() + "/" PANTRELLE_HOST_CLASS_ARCHIVE_FROM_LIBRARY;
}

std::string classPath()
{
    return hostJarPath() + ":" PANTRELLE_HOST_BOUNCY_CASTLE_CLASS_PATH;
}

void reportMissingClassPathEntries()
{
    const std::string entries = classPath();
    for (std::string::size_type start = 0; start <= entries.size();) {
        const auto end = std::min(entries.find(':', start), entries.size());
        const std::string entry = entries.substr(start, end - start);
        if (!entry.empty() && access(entry.c_str(), R_OK) != 0)
            qCritical("Pantrelle host platform: %s is missing; the host's Java classes need it "
                      "(the host's jar lies beside its library, BouncyCastle comes with libbcpkix-java)",
                      entry.c_str());
        start = end + 1;
    }
}

}
}
