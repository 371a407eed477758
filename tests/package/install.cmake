# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Installs BUILD_DIR into a fresh PREFIX and checks that the host's jar is where the host library
# looks for it.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
if(NOT EXISTS "${JAR}")
    message(FATAL_ERROR "the host platform's jar is not installed at ${JAR}")
endif()
