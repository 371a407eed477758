# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Warnings are errors on the project's own targets; third-party headers come in as system headers.
function(pantrelle_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
