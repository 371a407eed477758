// SPDX-FileCopyrightText: 2027 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/vmoptions_p.h"

#include <cstdlib>
#include <sstream>

namespace PantrelleHost {
namespace Internal {

const char vmOptionsVariable[] = "PANTRELLE_HOST_VM_OPTIONS";

const char compilerOption[] = "-XX:TieredStopAtLevel=1";

std::vector<std::string> requestedVmOptions()
{
    std::vector<std::string> options;
    const char *value = std::getenv(vmOptionsVariable);
    if (!value)
        return options;
    std::istringstream words(value);
    for (std::string option; words >> option;)
        options.push_back(option);
    return options;
}

}
}
