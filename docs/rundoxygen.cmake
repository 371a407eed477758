# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Builds the reference afresh into OUTPUT_DIR with DOXYGEN and DOXYFILE: Doxygen never removes
# the page of a name that is gone, and the tests read every page it leaves.
file(REMOVE_RECURSE "${OUTPUT_DIR}/html" "${OUTPUT_DIR}/xml" "${QCH_FILE}")
execute_process(COMMAND "${DOXYGEN}" "${DOXYFILE}" WORKING_DIRECTORY "${OUTPUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "doxygen failed (${result}): every public name needs documentation")
endif()
if(NOT EXISTS "${QCH_FILE}")
    message(FATAL_ERROR "qhelpgenerator made no ${QCH_FILE}")
endif()
