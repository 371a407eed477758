# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Builds the consumer project in WORK_DIR against the Pantrelle installed in PREFIX, by METHOD
# (cmake: find_package; pkgconfig: the compiler driven by pkg-config's flags), then runs it.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " commandLine "${ARGN}")
        message(FATAL_ERROR "${commandLine}\nfailed (${result}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

if(METHOD STREQUAL "cmake")
    # Only the installed copy may be found: no package registry, no build tree.
    run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
        "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
        "-DCMAKE_PREFIX_PATH=${PREFIX}"
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
    run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
    set(consumer "${WORK_DIR}/build/consumer")
else()
    file(GLOB pkgConfigDirs "${PREFIX}/lib*/pkgconfig" "${PREFIX}/lib*/*/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "${pkgConfigDirs}")
    run(pkg-config --cflags --libs pantrelle)
    separate_arguments(flags UNIX_COMMAND "${output} ${CXX_FLAGS} ${LINKER_FLAGS}")
    run(pkg-config --variable=libdir pantrelle)
    string(STRIP "${output}" libdir)
    set(consumer "${WORK_DIR}/consumer")
    # Qt wants position-independent code in programs that use it.
    run("${CXX_COMPILER}" -std=c++17 -fPIC "${SOURCE_DIR}/main.cpp" -o "${consumer}" ${flags}
        "-Wl,-rpath,${libdir}")
endif()

run("${consumer}" "${WORK_DIR}/entries.ini")
message(STATUS "${output}")
