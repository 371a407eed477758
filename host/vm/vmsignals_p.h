// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_VMSIGNALS_P_H
#define PANTRELLEHOST_VMSIGNALS_P_H

#include <jni.h>

namespace PantrelleHost {
namespace Internal {

// The VM takes SIGSEGV, SIGBUS, SIGILL and SIGFPE for its own work (implicit null checks,
// safepoint polls) and treats only those it did not cause as crashes. A handler installed over
// its own takes those signals away from it: Qt 6's QtTest installs its crash handler over every
// existing one when a test starts, after the library's loading has started the VM. On a device
// the runtime's signal chain keeps its handlers in front; here each key store load, the start of
// every job, puts the VM's back where something else replaced them.

// Called once the VM has installed its handlers: remembers them and gives the host's Java side
// its native method for putting them back; a failure is reported as a failed lookup.
void keepVmSignalHandlers(JNIEnv *env);

}
}

#endif
