// SPDX-FileCopyrightText: 2027 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_VMOPTIONS_P_H
#define PANTRELLEHOST_VMOPTIONS_P_H

#include <string>
#include <vector>

namespace PantrelleHost {
namespace Internal {

// The name of the variable whose options are added to the VM's own.
extern const char vmOptionsVariable[];

// What the host's VMs compile with: their processes are mostly short, and the tiers beyond C1
// spend more on compiling than such a process gains from the code.
extern const char compilerOption[];

// The options of $PANTRELLE_HOST_VM_OPTIONS, split at white space. They come after the host's,
// so that each wins over the host's option of the same name.
std::vector<std::string> requestedVmOptions();

}
}

#endif
