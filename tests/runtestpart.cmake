# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Runs part PART of PARTS of the QtTest program TEST: every PARTS-th of its data rows (a function
# without rows counts as one), from the PART-th on. The rows are read from the program itself, so
# a row or function added to it lands in some part without a change here.
#   cmake -DTEST=program -DPART=n -DPARTS=m -P runtestpart.cmake
execute_process(COMMAND "${TEST}" -datatags OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TEST} -datatags failed: ${status}")
endif()
# A ';' would split a row's tag in two in CMake's lists.
if(listing MATCHES ";")
    message(FATAL_ERROR "a data tag of ${TEST} holds a ';', which cannot be passed on from here")
endif()
string(REGEX MATCHALL "[^\n]+" rows "${listing}")
set(selected)
set(index 0)
foreach(row IN LISTS rows)
    # "TestClass function" or "TestClass function tag".
    if(NOT row MATCHES "^[^ ]+ ([^ ]+)( (.+))?$")
        message(FATAL_ERROR "unexpected line from ${TEST} -datatags: ${row}")
    endif()
    math(EXPR part "${index} % ${PARTS} + 1")
    if(part EQUAL PART)
        if(CMAKE_MATCH_3)
            list(APPEND selected "${CMAKE_MATCH_1}:${CMAKE_MATCH_3}")
        else()
            list(APPEND selected "${CMAKE_MATCH_1}")
        endif()
    endif()
    math(EXPR index "${index} + 1")
endforeach()
if(NOT selected)
    message(STATUS "${TEST} has no row for part ${PART} of ${PARTS}")
    return()
endif()
execute_process(COMMAND "${TEST}" ${selected} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TEST} failed: ${status}")
endif()
