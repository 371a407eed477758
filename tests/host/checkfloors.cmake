# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Fails when a file of the host includes from a floor above its own or beside it: vm/ at the
# bottom, jni/ on it, testkit/ and the majors' API (qt5/, qt6/) on jni/, each apart. The test
# kit's public headers belong to testkit/ alone, and the Java stand-ins of Android never refer
# to the host's own package, which is built on them.
set(rank_vm 0)
set(rank_jni 1)
set(rank_testkit 2)
set(rank_qt5 2)
set(rank_qt6 2)
set(violations "")

foreach(floor vm jni testkit qt5 qt6)
    file(GLOB sources "${HOST_DIR}/${floor}/*.cpp" "${HOST_DIR}/${floor}/*.h")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^#include [\"<]")
        foreach(line IN LISTS includes)
            set(included "")
            if(line MATCHES "^#include \"([a-z0-9]+)/")
                set(included "${CMAKE_MATCH_1}")
            endif()
            if(DEFINED rank_${included})
                if(NOT included STREQUAL floor AND NOT rank_${included} LESS rank_${floor})
                    list(APPEND violations "${floor}/ includes from ${included}/: ${source}: ${line}")
                endif()
            elseif(line MATCHES "^#include <pantrellehost/(hostplatform|testdevice)\\.h>" AND NOT floor STREQUAL "testkit")
                list(APPEND violations "${floor}/ includes the test kit's public header: ${source}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

# Adds a violation for each Java source under directory that has a line matching pattern.
function(forbid_java_references directory pattern complaint)
    file(GLOB_RECURSE sources "${directory}/*.java")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" references REGEX "${pattern}")
        if(references)
            list(APPEND violations "${complaint}: ${source}")
        endif()
    endforeach()
    set(violations "${violations}" PARENT_SCOPE)
endfunction()

forbid_java_references("${HOST_DIR}/java/android" "org\\.pantrelle\\.host"
    "an Android stand-in refers to org.pantrelle.host")
# The level the device plays is the floor under the stand-ins: it knows neither them nor the host.
forbid_java_references("${HOST_DIR}/java/org/pantrelle/device" "org\\.pantrelle\\.host|import android\\."
    "the device's level refers to a floor above it")

if(violations)
    list(JOIN violations "\n" report)
    message(FATAL_ERROR "${report}")
endif()
