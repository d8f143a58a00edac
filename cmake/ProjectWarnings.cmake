# JUCE's recommended warnings, applied to our own sources only: the framework's module sources
# are compiled in the same target and are not ours to keep warning-free.
function(dodarir_add_warnings)
    set(flags -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized
        -Wunused-parameter -Wsign-compare -Wsign-conversion -Wunreachable-code
        -Wcast-align -Wno-implicit-fallthrough)
    # GCC's alone; clang (the fuzz build) warns that it does not know it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        list(APPEND flags -Wno-maybe-uninitialized)
    endif()
    list(APPEND flags
        -Wno-ignored-qualifiers -Wswitch-enum -Wredundant-decls -Wno-strict-overflow -Wshadow
        -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant)
    if(DODARIR_WERROR)
        list(APPEND flags -Werror)
    endif()
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${flags}")
endfunction()

option(DODARIR_WERROR "Treat warnings in our own sources as errors" OFF)
