# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Fails when a file installed in PREFIX by any of BUILDS (consumerbuild.cmake files) names that
# build's source or build directory, or the include directory of the JDK it was built with: such
# a path is only valid on the machine and in the place the package was built. Libraries and
# programs are read without their debug information, and the jar's entries one by one. Source
# files, which assertions, sanitizer reports and the compiler's names of lambdas name for
# diagnostics, are allowed; any other such path is one the code would use. No installed file is
# named after such a path either, as Doxygen names pages after their sources' paths with "_"
# for "/" (md__home_me_pantrelle_docs_android.html).
cmake_minimum_required(VERSION 3.25)

set(forbidden "")
foreach(build IN LISTS BUILDS)
    include("${build}")
    list(APPEND forbidden "${BUILD_DIR}" "${SOURCE_TREE}" ${JDK_INCLUDE_DIRS})
endforeach()
list(REMOVE_DUPLICATES forbidden)

set(scratch "${WORK_DIR}")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

set(found "")
function(check_strings file label)
    foreach(directory IN LISTS forbidden)
        string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${directory}")
        file(STRINGS "${file}" lines REGEX "${pattern}")
        foreach(line IN LISTS lines)
            string(REGEX MATCHALL "${pattern}[^ \t\"':;,]*" paths "${line}")
            foreach(path IN LISTS paths)
                if(NOT path MATCHES "/[^/]+\\.(c|cc|cpp|cxx|h|hh|hpp)$")
                    list(APPEND found "${label}: ${path}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(found "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE installed LIST_DIRECTORIES false "${PREFIX}/*")
list(LENGTH installed count)
if(count EQUAL 0)
    message(FATAL_ERROR "nothing is installed in ${PREFIX}")
endif()
foreach(file IN LISTS installed)
    file(RELATIVE_PATH name "${PREFIX}" "${file}")
    foreach(directory IN LISTS forbidden)
        string(REPLACE "/" "_" mangled "${directory}")
        string(FIND "${name}" "${mangled}" position)
        if(NOT position EQUAL -1)
            list(APPEND found "${file}: named after ${directory}")
        endif()
    endforeach()
endforeach()
set(index 0)
foreach(file IN LISTS installed)
    math(EXPR index "${index} + 1")
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        set(copy "${scratch}/${index}")
        execute_process(COMMAND "${OBJCOPY}" --strip-debug "${file}" "${copy}" RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${OBJCOPY} --strip-debug ${file} failed (${result})")
        endif()
        check_strings("${copy}" "${file}")
    elseif(magic STREQUAL "504b0304")
        set(entries "${scratch}/${index}")
        file(ARCHIVE_EXTRACT INPUT "${file}" DESTINATION "${entries}")
        file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE "${entries}" "${entries}/*")
        foreach(member IN LISTS members)
            check_strings("${entries}/${member}" "${file}!${member}")
        endforeach()
    else()
        check_strings("${file}" "${file}")
    endif()
endforeach()

file(REMOVE_RECURSE "${scratch}")
if(found)
    list(REMOVE_DUPLICATES found)
    list(JOIN found "\n  " report)
    message(FATAL_ERROR "installed files name paths of the machine that built them:\n  ${report}")
endif()
message(STATUS "${count} installed files name no path of the build")
