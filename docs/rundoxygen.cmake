# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Builds the reference afresh into OUTPUT_DIR with DOXYGEN and DOXYFILE, then the Qt Help file
# QCH_FILE with PYTHON and QHELPGENERATOR: Doxygen never removes the page of a name that is gone, and the
# tests read every page it leaves.
file(REMOVE_RECURSE "${OUTPUT_DIR}/html" "${OUTPUT_DIR}/xml" "${QCH_FILE}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
execute_process(COMMAND "${DOXYGEN}" "${DOXYFILE}" WORKING_DIRECTORY "${OUTPUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "doxygen failed (${result}): every public name needs documentation")
endif()

# Qt Creator's context help finds a name by keywords that Doxygen does not write.
set(project "${OUTPUT_DIR}/html/index.qhp")
execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/qhpkeywords.py" "${project}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qhpkeywords.py failed (${result}) on ${project}")
endif()
execute_process(COMMAND "${QHELPGENERATOR}" "${project}" -o "${QCH_FILE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${QCH_FILE}")
    message(FATAL_ERROR "qhelpgenerator made no ${QCH_FILE} (${result}):\n${output}")
endif()
