// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_VMERRORLOG_P_H
#define PANTRELLEHOST_VMERRORLOG_P_H

#include <string>

namespace PantrelleHost {
namespace Internal {

// The VM option that says where a fatal error of the VM writes its report. The report shows the
// process's state, and the VM writes it into the current directory by default, readable by other
// users; this points it into a directory of the host's own, $XDG_STATE_HOME/pantrelle/vm-errors
// (~/.local/state/pantrelle/vm-errors), mode 0700, whose earlier reports it makes 0600. Where
// that directory cannot be had, the report goes nowhere.
std::string vmErrorFileOption();

}
}

#endif
