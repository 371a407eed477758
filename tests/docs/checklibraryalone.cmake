# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# The library installed alone into PREFIX: the library, its header and package files and the host
# platform, but no command.
foreach(file lib/libpantrelle.so.0 include/pantrelle/keychain.h lib/pkgconfig/pantrelle.pc
        lib/cmake/Pantrelle/PantrelleConfig.cmake lib/libpantrellehost.so.0 share/pantrelle/pantrelle-host.jar)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "${PREFIX}/${file} is not installed")
    endif()
endforeach()
if(EXISTS "${PREFIX}/bin")
    file(GLOB_RECURSE commands "${PREFIX}/bin/*")
    message(FATAL_ERROR "the library alone installed a command: ${commands}")
endif()
