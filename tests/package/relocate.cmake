# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Installs each of BUILDS into PREFIX as install.cmake does, then moves the installed tree to
# MOVED, deeper in another directory, and gives the consumers a JDK away from the default path
# in JDK_ELSEWHERE: a directory of links to the parts of the JDK the first build was built with.
# The builds themselves stay where they are.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${CMAKE_COMMAND}" -DPREFIX=${PREFIX} "-DBUILDS=${BUILDS}"
        -P "${CMAKE_CURRENT_LIST_DIR}/install.cmake"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "installing into ${PREFIX} failed")
endif()

file(REMOVE_RECURSE "${MOVED}")
cmake_path(GET MOVED PARENT_PATH movedParent)
file(MAKE_DIRECTORY "${movedParent}")
file(RENAME "${PREFIX}" "${MOVED}")

list(GET BUILDS 0 build)
include("${build}")
file(REMOVE_RECURSE "${JDK_ELSEWHERE}")
file(MAKE_DIRECTORY "${JDK_ELSEWHERE}")
file(GLOB parts RELATIVE "${JDK}" "${JDK}/*")
foreach(part IN LISTS parts)
    file(CREATE_LINK "${JDK}/${part}" "${JDK_ELSEWHERE}/${part}" SYMBOLIC)
endforeach()
