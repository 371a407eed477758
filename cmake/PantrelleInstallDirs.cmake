# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Where everything is installed, relative to the prefix, and under which names.

# The Qt 5 build installs under the names it always had. The Qt 6 build's installed names carry
# the major, as libraries shipped for both majors do (libpoppler-qt5 and libpoppler-qt6, KF5 and
# KF6), so that both builds share one prefix: libpantrelle-qt6.so, pantrelle-qt6.pc, the command
# pantrelle-qt6, the CMake package PantrelleQt6 and the headers under include/pantrelle-qt6.
function(pantrelle_name_suffix major variable)
    if(major EQUAL 5)
        set(${variable} "" PARENT_SCOPE)
    else()
        set(${variable} "-qt${major}" PARENT_SCOPE)
    endif()
endfunction()

pantrelle_name_suffix(${QT_MAJOR_VERSION} PANTRELLE_NAME_SUFFIX)
if(QT_MAJOR_VERSION EQUAL 5)
    set(PANTRELLE_PACKAGE_NAME Pantrelle)
    set(PANTRELLE_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
    set(PANTRELLE_PACKAGE_NAME PantrelleQt${QT_MAJOR_VERSION})
    set(PANTRELLE_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/pantrelle${PANTRELLE_NAME_SUFFIX}")
endif()

set(PANTRELLE_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/${PANTRELLE_PACKAGE_NAME}"
    CACHE STRING "Install directory of the CMake package files, relative to the prefix")
# Qt's own modules directory of each major when the prefix is Qt's (on Debian,
# /usr/lib/x86_64-linux-gnu/qt5/mkspecs/modules); elsewhere QMAKEPATH=<prefix>/<libdir>/qt5 finds it.
set(PANTRELLE_INSTALL_MKSPECSDIR "${CMAKE_INSTALL_LIBDIR}/qt${QT_MAJOR_VERSION}/mkspecs/modules"
    CACHE STRING "Install directory of the qmake module file, relative to the prefix")
set(PANTRELLE_INSTALL_HOST_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/pantrelle-host${PANTRELLE_NAME_SUFFIX}")
# The host library finds its jar relative to itself.
set(PANTRELLE_HOST_JAR_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/pantrelle${PANTRELLE_NAME_SUFFIX}"
    CACHE STRING "Install directory of pantrelle-host.jar, relative to the prefix")
# Not CMAKE_INSTALL_DOCDIR, which is the same for both majors, nor Qt's own documentation
# directory, which lies outside any prefix but Qt's.
set(PANTRELLE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/pantrelle${PANTRELLE_NAME_SUFFIX}"
    CACHE STRING "Install directory of the API reference (HTML and .qch), relative to the prefix")
