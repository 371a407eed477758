# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Installs each of BUILDS (the consumerbuild.cmake files of one or two builds) into one fresh
# PREFIX, and fails when a build installs a file that another has installed already, when the
# host's jar is not where the host library looks for it, or when a build that built the API
# reference did not install it.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
set(installedFiles "")
foreach(build IN LISTS BUILDS)
    include("${build}")
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed (${result}):\n${output}")
    endif()
    # cmake --install names every file it writes on a line of its own.
    string(REGEX MATCHALL "-- (Installing|Up-to-date): [^\n]+" lines "${output}")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^-- [^:]+: " "" file "${line}")
        if(IS_DIRECTORY "${file}")
            continue()
        endif()
        if(file IN_LIST installedFiles)
            message(FATAL_ERROR "the Qt ${QT_MAJOR} build at ${BUILD_DIR} overwrites ${file}")
        endif()
        list(APPEND installedFiles "${file}")
    endforeach()
    if(NOT EXISTS "${PREFIX}/${JAR_FROM_PREFIX}")
        message(FATAL_ERROR "the host platform's jar is not installed at ${PREFIX}/${JAR_FROM_PREFIX}")
    endif()
    foreach(document IN LISTS DOCS_FROM_PREFIX)
        if(NOT EXISTS "${PREFIX}/${document}")
            message(FATAL_ERROR "the Qt ${QT_MAJOR} build's API reference is not installed at ${PREFIX}/${document}")
        endif()
    endforeach()
endforeach()
