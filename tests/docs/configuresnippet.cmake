# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Configures the guide's CMake lines in SNIPPET against the Pantrelle installed in PREFIX, in
# WORK_DIR, and checks that every library they name for the APK exists.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/cmakesnippet" -B "${WORK_DIR}"
        "-DSNIPPET=${SNIPPET}" "-DCMAKE_PREFIX_PATH=${PREFIX}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the lines of ${SNIPPET} do not configure:\n${output}")
endif()
file(READ "${WORK_DIR}/extralibs.txt" libraries)
list(REMOVE_ITEM libraries "")
if(NOT libraries)
    message(FATAL_ERROR "the lines of ${SNIPPET} name no library for the APK")
endif()
foreach(library IN LISTS libraries)
    if(NOT EXISTS "${library}")
        message(FATAL_ERROR "the lines of ${SNIPPET} name ${library}, which does not exist")
    endif()
endforeach()
