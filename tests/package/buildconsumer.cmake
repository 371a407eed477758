# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Builds the consumer project in WORK_DIR against the Pantrelle that BUILD (a consumerbuild.cmake)
# installed in PREFIX, by METHOD (cmake: find_package; pkgconfig: the compiler driven by
# pkg-config's flags; qmake: QT += pantrelle), then runs it and checks that it ran on that
# build's Qt major. METHOD example builds the project as cmake does and runs its own tests.
include("${BUILD}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
        WORKING_DIRECTORY "${WORK_DIR}")
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " commandLine "${ARGN}")
        message(FATAL_ERROR "${commandLine}\nfailed (${result}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

if(METHOD STREQUAL "cmake" OR METHOD STREQUAL "example")
    # Only the installed copy may be found: no package registry, no build tree.
    run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
        "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
        "-DCMAKE_PREFIX_PATH=${PREFIX}"
        "-DPANTRELLE_PACKAGE=${PACKAGE}"
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
    # A JDK named by JAVA_HOME is the one whose headers the consumer is built with.
    if(DEFINED ENV{JAVA_HOME})
        file(STRINGS "${WORK_DIR}/build/CMakeCache.txt" jdkHeaders REGEX "^JAVA_INCLUDE_PATH:")
        string(REGEX REPLACE "^[^=]*=" "" jdkHeaders "${jdkHeaders}")
        if(NOT jdkHeaders STREQUAL "$ENV{JAVA_HOME}/include")
            message(FATAL_ERROR "the consumer found the JDK headers at '${jdkHeaders}', not in JAVA_HOME=$ENV{JAVA_HOME}")
        endif()
    endif()
    run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
    if(METHOD STREQUAL "example")
        run("${CMAKE_CTEST_COMMAND}" --test-dir "${WORK_DIR}/build" --output-on-failure)
        message(STATUS "${output}")
        return()
    endif()
    set(consumer "${WORK_DIR}/build/consumer")
elseif(METHOD STREQUAL "pkgconfig")
    file(GLOB pkgConfigDirs "${PREFIX}/lib*/pkgconfig" "${PREFIX}/lib*/*/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "${pkgConfigDirs}")
    run(pkg-config --cflags --libs ${PKGCONFIG_MODULE})
    separate_arguments(flags UNIX_COMMAND "${output} ${CXX_FLAGS} ${LINKER_FLAGS}")
    run(pkg-config --variable=libdir ${PKGCONFIG_MODULE})
    string(STRIP "${output}" libdir)
    set(consumer "${WORK_DIR}/consumer")
    # Qt wants position-independent code in programs that use it.
    run("${CXX_COMPILER}" -std=c++17 -fPIC "${SOURCE_DIR}/main.cpp" -o "${consumer}" ${flags}
        "-Wl,-rpath,${libdir}")
elseif(METHOD STREQUAL "qmake")
    if(NOT QMAKE)
        message(FATAL_ERROR "the Qt ${QT_MAJOR} build at ${BUILD_DIR} found no qmake")
    endif()
    # qmake looks for modules in <QMAKEPATH>/mkspecs/modules beside Qt's own.
    set(ENV{QMAKEPATH} "${PREFIX}/${QMAKEPATH_FROM_PREFIX}")
    run("${QMAKE}" "${SOURCE_DIR}/consumer.pro" -o "${WORK_DIR}/Makefile"
        "QMAKE_CXX=${CXX_COMPILER}" "QMAKE_LINK=${CXX_COMPILER}"
        "QMAKE_CXXFLAGS+=${CXX_FLAGS}" "QMAKE_LFLAGS+=${LINKER_FLAGS}"
        "QMAKE_RPATHDIR+=${PREFIX}/${LIBDIR_FROM_PREFIX}")
    run(make -C "${WORK_DIR}")
    set(consumer "${WORK_DIR}/consumer")
else()
    message(FATAL_ERROR "unknown METHOD ${METHOD}")
endif()

run("${consumer}" "${WORK_DIR}/entries.ini")
if(NOT output MATCHES "on Qt ${QT_MAJOR}\\.")
    message(FATAL_ERROR "the consumer of the Qt ${QT_MAJOR} build ran on another Qt:\n${output}")
endif()
message(STATUS "${output}")
