# The script root's third-party engines and the script bundle.
#
# - Yoga (flexbox layout): the C++ sources of the npm package yoga-layout 1.9.3, fetched once at
#   configure time through npm and checked against the package's SHA-512 before use.
# - Duktape (ECMAScript engine): Debian's amalgamated duktape.c, compiled as C++ so that script
#   errors unwind with C++ exceptions instead of longjmp.
# Both become static libraries with hidden symbols, so that the plug-in never exports them and
# never clashes with another plug-in's copy in the same host.
# - The bundle: npm ci from the committed lock file, then webpack, into main.js, embedded as
#   ScriptBundle::main_js. Both steps rerun only when their inputs change.

find_program(DODARIR_NODE node REQUIRED)
find_program(DODARIR_NPM npm REQUIRED)

set(DODARIR_DEPS_DIR "${CMAKE_BINARY_DIR}/_deps")

# --- Yoga -------------------------------------------------------------------------------------
set(DODARIR_YOGA_VERSION 1.9.3)
set(DODARIR_YOGA_SHA512
    "0c5374abd20693f30e92fe7f610bab6e359a136380cd6ccce672a75854e2268404a3fece674ef0b4e5ee51b6659d2c5bc2a061b46738c763c3e0aa815e856f0e")
set(DODARIR_YOGA_DIR "${DODARIR_DEPS_DIR}/yoga-${DODARIR_YOGA_VERSION}")
set(yoga_archive "${DODARIR_DEPS_DIR}/yoga-layout-${DODARIR_YOGA_VERSION}.tgz")

if(NOT EXISTS "${DODARIR_YOGA_DIR}/package/sources/yoga/Yoga.h")
    file(MAKE_DIRECTORY "${DODARIR_DEPS_DIR}")
    if(NOT EXISTS "${yoga_archive}")
        execute_process(
            COMMAND "${DODARIR_NPM}" pack "yoga-layout@${DODARIR_YOGA_VERSION}"
                    --prefer-offline --silent --pack-destination "${DODARIR_DEPS_DIR}"
            WORKING_DIRECTORY "${DODARIR_DEPS_DIR}"
            RESULT_VARIABLE npm_result
            OUTPUT_QUIET)
        if(NOT npm_result EQUAL 0 OR NOT EXISTS "${yoga_archive}")
            message(FATAL_ERROR "Could not fetch yoga-layout@${DODARIR_YOGA_VERSION} with npm")
        endif()
    endif()
    file(SHA512 "${yoga_archive}" yoga_hash)
    if(NOT yoga_hash STREQUAL DODARIR_YOGA_SHA512)
        file(REMOVE "${yoga_archive}")
        message(FATAL_ERROR "yoga-layout@${DODARIR_YOGA_VERSION} failed its integrity check")
    endif()
    file(ARCHIVE_EXTRACT INPUT "${yoga_archive}" DESTINATION "${DODARIR_YOGA_DIR}"
         PATTERNS "package/sources/yoga/*")
endif()

file(GLOB yoga_sources "${DODARIR_YOGA_DIR}/package/sources/yoga/*.cpp")
add_library(blueprint_yoga STATIC ${yoga_sources})
target_include_directories(blueprint_yoga SYSTEM PUBLIC "${DODARIR_YOGA_DIR}/package/sources")
target_compile_options(blueprint_yoga PRIVATE -w)
set_target_properties(blueprint_yoga PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)

# --- Duktape ----------------------------------------------------------------------------------
# Debian's duktape-dev ships the amalgamation under /usr/share/duktape. The configuration header
# is copied with C++ exceptions switched on and the public functions left at default visibility
# rules (hidden here), so the copy sits beside duktape.h and duktape.c, which include it by name.
find_path(DODARIR_DUKTAPE_SOURCE_DIR duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)
set(DODARIR_DUKTAPE_DIR "${DODARIR_DEPS_DIR}/duktape")
configure_file("${DODARIR_DUKTAPE_SOURCE_DIR}/duktape.c" "${DODARIR_DUKTAPE_DIR}/duktape.c" COPYONLY)
configure_file("${DODARIR_DUKTAPE_SOURCE_DIR}/duktape.h" "${DODARIR_DUKTAPE_DIR}/duktape.h" COPYONLY)
file(READ "${DODARIR_DUKTAPE_SOURCE_DIR}/duk_config.h" duk_config)
string(FIND "${duk_config}" "/* __OVERRIDE_DEFINES__ */" override_at)
if(override_at LESS 0)
    message(FATAL_ERROR "Unexpected duk_config.h: no override section")
endif()
string(REPLACE "/* __OVERRIDE_DEFINES__ */" [[/* __OVERRIDE_DEFINES__ */
#define DUK_USE_CPP_EXCEPTIONS
#undef DUK_EXTERNAL_DECL
#define DUK_EXTERNAL_DECL extern
#undef DUK_EXTERNAL
#define DUK_EXTERNAL]] duk_config "${duk_config}")
# Written through a copy, so an unchanged header keeps its time stamp and nothing recompiles.
file(WRITE "${DODARIR_DUKTAPE_DIR}/duk_config.h.in" "${duk_config}")
configure_file("${DODARIR_DUKTAPE_DIR}/duk_config.h.in" "${DODARIR_DUKTAPE_DIR}/duk_config.h" COPYONLY)

add_library(blueprint_duktape STATIC "${DODARIR_DUKTAPE_DIR}/duktape.c")
set_source_files_properties("${DODARIR_DUKTAPE_DIR}/duktape.c" PROPERTIES LANGUAGE CXX)
target_include_directories(blueprint_duktape SYSTEM BEFORE PUBLIC "${DODARIR_DUKTAPE_DIR}")
target_compile_options(blueprint_duktape PRIVATE -w)
set_target_properties(blueprint_duktape PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON
    LINKER_LANGUAGE CXX)

target_link_libraries(DodarirZuza PUBLIC blueprint_yoga blueprint_duktape)

# --- The script bundle ------------------------------------------------------------------------
set(script_dir "${PROJECT_SOURCE_DIR}/ui/script")
set(script_out "${CMAKE_BINARY_DIR}/script")
file(GLOB_RECURSE script_sources CONFIGURE_DEPENDS "${script_dir}/src/*.js" "${script_dir}/src/*.jsx")

# A build that never opens the editor (the fuzz build) may embed a bundle that another build tree
# of the same sources has made, instead of installing the packages and bundling again.
set(DODARIR_PREBUILT_SCRIPT_BUNDLE "" CACHE FILEPATH "A main.js made by another build tree, embedded as it is")
# JUCE's binary-data step depends only on its list of input files, so the bundle step touches that
# list too: a new main.js is then embedded in the same build.
set(script_data_list "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_DodarirScriptBundle/JuceLibraryCode/input_file_list")
if(DODARIR_PREBUILT_SCRIPT_BUNDLE)
    add_custom_command(
        OUTPUT "${script_out}/main.js" "${script_data_list}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${DODARIR_PREBUILT_SCRIPT_BUNDLE}" "${script_out}/main.js"
        COMMAND "${CMAKE_COMMAND}" -E touch "${script_data_list}"
        DEPENDS "${DODARIR_PREBUILT_SCRIPT_BUNDLE}"
        COMMENT "Taking the script bundle from ${DODARIR_PREBUILT_SCRIPT_BUNDLE}"
        VERBATIM)
else()
    add_custom_command(
        OUTPUT "${script_out}/npm-ci.stamp"
        COMMAND "${DODARIR_NPM}" ci --prefer-offline --ignore-scripts --no-audit --no-fund --loglevel=error
        COMMAND "${CMAKE_COMMAND}" -E touch "${script_out}/npm-ci.stamp"
        DEPENDS "${script_dir}/package.json" "${script_dir}/package-lock.json"
        WORKING_DIRECTORY "${script_dir}"
        COMMENT "Installing the script bundle's packages (npm ci)"
        VERBATIM)

    add_custom_command(
        OUTPUT "${script_out}/main.js" "${script_data_list}"
        COMMAND "${CMAKE_COMMAND}" -E env "DODARIR_SCRIPT_OUT=${script_out}"
                "${DODARIR_NODE}" node_modules/webpack/bin/webpack.js --mode production --no-stats
        COMMAND "${DODARIR_NODE}" check-es5.js "${script_out}/main.js"
        COMMAND "${CMAKE_COMMAND}" -E touch "${script_data_list}"
        DEPENDS "${script_out}/npm-ci.stamp" ${script_sources}
                "${script_dir}/webpack.config.js" "${script_dir}/babel.config.js" "${script_dir}/check-es5.js"
                "${script_dir}/forget-removed-views-loader.js"
        WORKING_DIRECTORY "${script_dir}"
        COMMENT "Bundling the script user interface (webpack)"
        VERBATIM)
endif()

# juce_add_binary_data wants the file at configure time; an empty stand-in is older than the
# steps above, so the first build replaces it.
if(NOT EXISTS "${script_out}/main.js")
    file(WRITE "${script_out}/main.js" "")
    file(TOUCH_NOCREATE "${script_out}/main.js")
endif()
juce_add_binary_data(DodarirScriptBundle
    HEADER_NAME ScriptBundle.h
    NAMESPACE ScriptBundle
    SOURCES "${script_out}/main.js")
if(NOT EXISTS "${script_data_list}")
    message(FATAL_ERROR "JUCE's binary-data list is not where the bundle step touches it")
endif()
set_target_properties(DodarirScriptBundle PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(DodarirZuza PUBLIC DodarirScriptBundle)
