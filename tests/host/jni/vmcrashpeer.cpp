// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Starts the host's Java VM and, with the argument "crash", faults in native code on a thread the
// VM knows, which the VM takes for a fatal error of its own: it writes its error report and
// aborts. Without an argument it only starts the VM and exits.
#include "hostjniapi.h"

#include <pantrellehost/hostplatform.h>

#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    JniEnvironment env;
    if (!env.operator->()) {
        std::fprintf(stderr, "no Java VM\n");
        return 1;
    }
    if (argc < 2 || std::strcmp(argv[1], "crash") != 0)
        return 0;

    // The report is what the test looks for; a core file would only litter the directory.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // A page that may not be touched faults for certain, and no sanitizer takes the store for
    // undefined behaviour as it would one through a null pointer.
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    *static_cast<volatile int *>(page) = 1;
    std::fprintf(stderr, "the fault did not end the process\n");
    return 1;
}
