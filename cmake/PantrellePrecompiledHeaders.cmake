# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Qt Core's headers take most of each source's compile time. One target compiles them once, with a
# few standard headers, and the library, the host platform, the command, the tests and the
# benchmarks reuse what it made. Nothing of ours goes in, so our headers still include all they
# use, as a build with the option off shows.
option(PANTRELLE_PRECOMPILE_HEADERS
    "Compile Qt Core's headers once for the library, the host, the command, the tests and the benchmarks" ON)

# The headers that stay out. The host platform supplies Qt 6's QtCore/qcoreapplication_platform.h
# and Qt's JNI API in Qt's place, and a source must reach its own through <QCoreApplication> or
# <QJniObject>: so Qt's JNI headers stay out, and so do qcoreapplication.h and the headers that
# include it. Qt 5 leaves them out too, for one list.
set(pantrelleHeadersNotPrecompiled
    "qcoreapplication|qapplicationstatic|qcommandlineparser|qsystemsemaphore|qjni[a-z]*")

if(PANTRELLE_PRECOMPILE_HEADERS)
    # Qt Core's module header names every header of Qt Core, each under the configuration switch
    # it needs. Its copy drops the include guard, so that a later <QtCore> (as QtTest's module
    # header includes) still brings the headers left out.
    get_target_property(qtCoreIncludeDirectories Qt${QT_MAJOR_VERSION}::Core INTERFACE_INCLUDE_DIRECTORIES)
    set(qtCoreModuleHeader "")
    foreach(directory IN LISTS qtCoreIncludeDirectories)
        if(EXISTS "${directory}/QtCore/QtCore" AND NOT IS_DIRECTORY "${directory}/QtCore/QtCore")
            set(qtCoreModuleHeader "${directory}/QtCore/QtCore")
            break()
        endif()
    endforeach()
    if(NOT qtCoreModuleHeader)
        message(FATAL_ERROR "Qt Core's module header QtCore/QtCore is not in its include directories "
            "(${qtCoreIncludeDirectories}); configure with -DPANTRELLE_PRECOMPILE_HEADERS=OFF")
    endif()
    file(READ "${qtCoreModuleHeader}" qtCoreHeaders)
    string(REGEX REPLACE "#ifndef QT_QTCORE_MODULE_H\n#define QT_QTCORE_MODULE_H\n" "" qtCoreHeaders "${qtCoreHeaders}")
    string(REGEX REPLACE "#endif[ \t\n]*$" "" qtCoreHeaders "${qtCoreHeaders}")
    string(REGEX REPLACE "#include \"(${pantrelleHeadersNotPrecompiled})\\.h\"\n" "" qtCoreHeaders "${qtCoreHeaders}")
    string(REGEX REPLACE "#include \"([^\"]+)\"" "#include <QtCore/\\1>" qtCoreHeaders "${qtCoreHeaders}")
    # Written only when it changes, so that configuring again does not compile the header again.
    set(qtCoreHeadersFile "${PROJECT_BINARY_DIR}/precompiled/qtcoreheaders.h")
    file(CONFIGURE OUTPUT "${qtCoreHeadersFile}" CONTENT "${qtCoreHeaders}" @ONLY)

    # Its flags are those of every target that reuses it: Qt Core's (its definitions, -fPIC), the
    # build's and our warnings, and the project's visibility. CMake makes the header only for a
    # target with a source of its language, hence the empty one.
    set(emptySource "${PROJECT_BINARY_DIR}/precompiled/precompiledheaders.cpp")
    file(CONFIGURE OUTPUT "${emptySource}" CONTENT "// Nothing: the target exists for its precompiled header.\n")
    add_library(pantrelle_precompiled_headers OBJECT "${emptySource}")
    set_target_properties(pantrelle_precompiled_headers PROPERTIES AUTOMOC OFF)
    target_link_libraries(pantrelle_precompiled_headers PRIVATE Qt${QT_MAJOR_VERSION}::Core)
    pantrelle_set_warnings(pantrelle_precompiled_headers)
    target_precompile_headers(pantrelle_precompiled_headers PRIVATE
        "${qtCoreHeadersFile}"
        <algorithm> <atomic> <chrono> <functional> <memory> <mutex> <optional> <string> <vector>)
endif()

# Gives a target the shared precompiled header. The target's compile options must be the header
# target's, and its definitions too but for those that no header in it reads: Qt's other modules'
# (QT_DBUS_LIB, QT_TESTLIB_LIB) and a target's own values are fine; QT_NO_KEYWORDS, -pthread
# (_REENTRANT) or a sanitizer of its own are not, and the compiler refuses the header.
function(pantrelle_precompile_headers target)
    if(NOT PANTRELLE_PRECOMPILE_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM pantrelle_precompiled_headers)
    # A header that GCC finds but cannot use, it reads as text instead, without a word: with
    # -Winvalid-pch, an error under -Werror, the build says so.
    set_target_properties(${target} PROPERTIES PCH_WARN_INVALID ON)
    # AUTOMOC's source is empty in most targets, whose sources include their moc output: there,
    # loading the header would take longer than compiling without it.
    get_target_property(autogenDirectory ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogenDirectory)
        set(autogenDirectory "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen")
    endif()
    set_source_files_properties("${autogenDirectory}/mocs_compilation.cpp"
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
