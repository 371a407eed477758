# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Runs the command as a user does, a write, a read, a list and a delete, each with its VM listing
# the classes it loads, and archives those classes for JAVA's VM started with CLASS_PATH.
#   cmake -DCOMMAND=... -DJAVA=... -DCLASS_PATH=... -DARCHIVE=... -DWORK_DIR=... -P makeclassarchive.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
# A VM that maps the archive being replaced lists nothing of what it maps.
file(REMOVE "${ARCHIVE}")
cmake_path(GET JAVA PARENT_PATH javaBin)
cmake_path(GET javaBin PARENT_PATH javaHome)
set(ENV{JAVA_HOME} "${javaHome}")
set(ENV{PANTRELLE_BACKEND} host)
set(ENV{PANTRELLE_HOST_KEYSTORE} "${WORK_DIR}/keystore")
set(ENV{XDG_CONFIG_HOME} "${WORK_DIR}/config")
# The command of a sanitizer build runs as that build's tests run it.
set(ENV{ASAN_OPTIONS} handle_segv=0:allow_user_segv_handler=1:detect_leaks=0)
set(ENV{TSAN_OPTIONS} report_bugs=0)
file(WRITE "${WORK_DIR}/secret" "not a secret")
set(classList "${WORK_DIR}/classes")
file(WRITE "${classList}" "")
foreach(step write read list delete)
    set(ENV{JAVA_TOOL_OPTIONS} "-XX:DumpLoadedClassList=${WORK_DIR}/${step}.classes")
    set(input)
    if(step STREQUAL write)
        set(input INPUT_FILE "${WORK_DIR}/secret")
    endif()
    set(arguments ${step} org.pantrelle.classarchive)
    if(NOT step STREQUAL list)
        list(APPEND arguments entry)
    endif()
    execute_process(COMMAND "${COMMAND}" ${arguments} ${input}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pantrelle ${step} failed (${status}):\n${output}")
    endif()
    file(READ "${WORK_DIR}/${step}.classes" classes)
    file(APPEND "${classList}" "${classes}")
endforeach()
unset(ENV{JAVA_TOOL_OPTIONS})

# Written aside and renamed, so that a VM starting meanwhile maps the old archive or the new one.
execute_process(COMMAND "${JAVA}" -Xshare:dump "-XX:SharedClassListFile=${classList}"
        "-XX:SharedArchiveFile=${ARCHIVE}.new" -cp "${CLASS_PATH}"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${JAVA} -Xshare:dump failed (${status}):\n${output}")
endif()
file(RENAME "${ARCHIVE}.new" "${ARCHIVE}")
