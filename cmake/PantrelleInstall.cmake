# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Installs the library, the host platform with its jar, the pantrelle command and what lets other
# projects use them: a CMake package (find_package(Pantrelle)), a pkg-config file and a qmake
# module (QT += pantrelle). Every path is relative to the prefix, so
# `cmake --install <build> --prefix <anywhere>` gives a working tree. The places and names are
# chosen in PantrelleInstallDirs.cmake.
include(CMakePackageConfigHelpers)


# Installed side by side, the libraries find each other and the command finds them without
# the dynamic linker's configuration knowing the prefix.
file(RELATIVE_PATH libraryDirFromBinaryDir
    "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(pantrelle PROPERTIES EXPORT_NAME Pantrelle INSTALL_RPATH "$ORIGIN")

install(TARGETS pantrelle EXPORT PantrelleTargets
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Runtime NAMELINK_COMPONENT Development)
install(FILES
        "${PROJECT_SOURCE_DIR}/include/pantrelle/keychain.h"
        "${CMAKE_BINARY_DIR}/include/pantrelle/pantrelle_export.h"
    DESTINATION "${PANTRELLE_INSTALL_INCLUDEDIR}/pantrelle" COMPONENT Development)

if(TARGET pantrelle-command)
    set_target_properties(pantrelle-command PROPERTIES INSTALL_RPATH "$ORIGIN/${libraryDirFromBinaryDir}")
    install(TARGETS pantrelle-command
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime)
endif()

if(NOT ANDROID)

    # The host platform's headers mirror the build tree's include directory, apart from the
    # application headers, so that its <QAndroidJniObject> never shadows a real Qt's.
    # An imported target's include directories are system ones, searched after the -I ones in
    # command-line order, where Qt's come first whenever a consumer links Qt before the host:
    # Qt 6's <QJniObject>, which declares nothing off Android, would win. Not a system target,
    # the installed host's directory is an -I one, searched before any of Qt's, as in the build tree.
    set_target_properties(pantrellehost PROPERTIES EXPORT_NAME HostPlatform INSTALL_RPATH "$ORIGIN"
        EXPORT_NO_SYSTEM ON)
    target_include_directories(pantrellehost PUBLIC "$<INSTALL_INTERFACE:${PANTRELLE_INSTALL_HOST_INCLUDEDIR}>")
    install(TARGETS pantrellehost EXPORT PantrelleTargets
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Runtime NAMELINK_COMPONENT Development)
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/host/include/qt${QT_MAJOR_VERSION}/"
                      "${PROJECT_SOURCE_DIR}/host/include/pantrellehost"
        DESTINATION "${PANTRELLE_INSTALL_HOST_INCLUDEDIR}" COMPONENT Development)
    install(FILES "${PROJECT_BINARY_DIR}/host/include/pantrellehost_export.h"
        DESTINATION "${PANTRELLE_INSTALL_HOST_INCLUDEDIR}" COMPONENT Development)
    # The host library looks for its jar at exactly this place relative to itself.
    install_jar(pantrellehost-jar DESTINATION "${PANTRELLE_HOST_JAR_INSTALL_DIR}" COMPONENT Runtime)
endif()

install(EXPORT PantrelleTargets
    FILE ${PANTRELLE_PACKAGE_NAME}Targets.cmake
    NAMESPACE ${PANTRELLE_PACKAGE_NAME}::
    DESTINATION "${PANTRELLE_INSTALL_CMAKEDIR}" COMPONENT Development)
configure_package_config_file(
    "${CMAKE_CURRENT_LIST_DIR}/PantrelleConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/${PANTRELLE_PACKAGE_NAME}Config.cmake"
    INSTALL_DESTINATION "${PANTRELLE_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/${PANTRELLE_PACKAGE_NAME}ConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
install(FILES
        "${PROJECT_BINARY_DIR}/${PANTRELLE_PACKAGE_NAME}Config.cmake"
        "${PROJECT_BINARY_DIR}/${PANTRELLE_PACKAGE_NAME}ConfigVersion.cmake"
    DESTINATION "${PANTRELLE_INSTALL_CMAKEDIR}" COMPONENT Development)

# pkg-config and qmake find the prefix from where their files lie, as the CMake package does.
function(pantrelle_path_from variable fromDirectory toDirectory)
    file(RELATIVE_PATH path "/${fromDirectory}" "/${toDirectory}")
    string(REGEX REPLACE "/$" "" path "${path}")
    set(${variable} "${path}" PARENT_SCOPE)
endfunction()

pantrelle_path_from(PANTRELLE_PKGCONFIG_PREFIX_FROM_PCFILEDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig" "")
configure_file("${CMAKE_CURRENT_LIST_DIR}/pantrelle.pc.in" "${PROJECT_BINARY_DIR}/pantrelle${PANTRELLE_NAME_SUFFIX}.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/pantrelle${PANTRELLE_NAME_SUFFIX}.pc"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT Development)

# Both majors' modules are called pantrelle, each in its own major's modules directory.
pantrelle_path_from(PANTRELLE_QMAKE_LIBDIR_FROM_PRIDIR "${PANTRELLE_INSTALL_MKSPECSDIR}" "${CMAKE_INSTALL_LIBDIR}")
pantrelle_path_from(PANTRELLE_QMAKE_INCLUDEDIR_FROM_PRIDIR "${PANTRELLE_INSTALL_MKSPECSDIR}" "${PANTRELLE_INSTALL_INCLUDEDIR}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/qt_lib_pantrelle.pri.in" "${PROJECT_BINARY_DIR}/qt_lib_pantrelle.pri" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/qt_lib_pantrelle.pri"
    DESTINATION "${PANTRELLE_INSTALL_MKSPECSDIR}" COMPONENT Development)
