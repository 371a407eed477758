// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/vmsignals_p.h"

#include "vm/nativemethods_p.h"

#include <QtCore/qlogging.h>

#include <array>
#include <csignal>

namespace PantrelleHost {
namespace Internal {

namespace {

constexpr std::array<int, 4> vmSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
std::array<struct sigaction, vmSignals.size()> vmActions;

bool sameHandler(const struct sigaction &left, const struct sigaction &right)
{
    return (left.sa_flags & SA_SIGINFO) == (right.sa_flags & SA_SIGINFO)
        && ((left.sa_flags & SA_SIGINFO) ? left.sa_sigaction == right.sa_sigaction
                                          : left.sa_handler == right.sa_handler);
}

void JNICALL restoreVmSignalHandlers(JNIEnv *, jclass)
{
    for (size_t index = 0; index < vmSignals.size(); ++index) {
        struct sigaction current;
        if (sigaction(vmSignals[index], nullptr, &current) == 0 && !sameHandler(current, vmActions[index]))
            sigaction(vmSignals[index], &vmActions[index], nullptr);
    }
}

}

void keepVmSignalHandlers(JNIEnv *env)
{
    for (size_t index = 0; index < vmSignals.size(); ++index)
        sigaction(vmSignals[index], nullptr, &vmActions[index]);

    static const JNINativeMethod restore = {const_cast<char *>("restoreHandlers"), const_cast<char *>("()V"),
                                            reinterpret_cast<void *>(&restoreVmSignalHandlers)};
    registerNativeMethod(env, "org/pantrelle/host/VmSignals", restore);
}

}
}
