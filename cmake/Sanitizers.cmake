# DODARIR_SANITIZE=address|undefined|address,undefined|thread adds the sanitizer to every target.
set(DODARIR_SANITIZE "" CACHE STRING "Sanitizers to build with (address, undefined, thread)")
if(DODARIR_SANITIZE)
    add_compile_options(-fsanitize=${DODARIR_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${DODARIR_SANITIZE})
endif()

option(DODARIR_BUILD_TESTS "Build the test programs" ON)
option(DODARIR_BUILD_TOOLS "Build the command-line tools" ON)
