# Warnings are errors on the project's own targets; third-party headers come in as system headers.
function(pantrelle_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
