# Builds against our own copy of the framework modules that hold its child processes, its VST3
# client, its processor graph, its OpenGL context and its X11 windows, with the patches in
# cmake/patches/ applied in the order of their names at configure time.
# Each patch is one concern and says at its top why it is there, and whether a later framework
# version makes it unnecessary. Only the copies in the build tree are changed; the framework
# installed on the system is not.

file(GLOB DODARIR_FRAMEWORK_PATCHES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/patches/*.patch")
list(SORT DODARIR_FRAMEWORK_PATCHES)
set(DODARIR_PATCHED_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(patchedModules juce_core juce_audio_processors juce_audio_plugin_client juce_opengl juce_gui_basics)

# The files the patches change, from their "+++ b/<module>/<file>" lines.
set(patchedFiles "")
foreach(patchFile IN LISTS DODARIR_FRAMEWORK_PATCHES)
    file(STRINGS "${patchFile}" targetLines REGEX "^\\+\\+\\+ b/")
    foreach(line IN LISTS targetLines)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1" target "${line}")
        list(APPEND patchedFiles "${target}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES patchedFiles)

# The copies are made again whenever a patch, this file or a source they are copied from changes.
# Editing a patch re-runs the configure step that compares the stamp.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DODARIR_FRAMEWORK_PATCHES})
file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" hash)
set(stampText "${JUCE_MODULES_DIR} ${JUCE_VERSION}\nFrameworkPatch.cmake ${hash}")
foreach(patchFile IN LISTS DODARIR_FRAMEWORK_PATCHES)
    file(SHA256 "${patchFile}" hash)
    get_filename_component(patchName "${patchFile}" NAME)
    string(APPEND stampText "\n${patchName} ${hash}")
endforeach()
foreach(module IN LISTS patchedModules)
    file(GLOB_RECURSE moduleSources LIST_DIRECTORIES false "${JUCE_MODULES_DIR}/${module}/*")
    list(SORT moduleSources)
    foreach(source IN LISTS moduleSources)
        file(SHA256 "${source}" hash)
        string(APPEND stampText "\n${source} ${hash}")
    endforeach()
endforeach()
string(SHA256 stampText "${stampText}")
set(stampFile "${DODARIR_PATCHED_MODULES_DIR}/.patched")
set(previousStamp "")
if(EXISTS "${stampFile}")
    file(READ "${stampFile}" previousStamp)
endif()

if(NOT previousStamp STREQUAL stampText)
    file(REMOVE_RECURSE "${DODARIR_PATCHED_MODULES_DIR}")
    foreach(module IN LISTS patchedModules)
        file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${DODARIR_PATCHED_MODULES_DIR}")
    endforeach()

    # Some of the framework's files end lines with CR LF; the patches are kept with plain line ends,
    # so every file a patch changes is given plain ones first.
    foreach(file IN LISTS patchedFiles)
        file(READ "${DODARIR_PATCHED_MODULES_DIR}/${file}" content)
        string(REPLACE "\r\n" "\n" content "${content}")
        file(WRITE "${DODARIR_PATCHED_MODULES_DIR}/${file}" "${content}")
    endforeach()

    # Strict: every hunk applies exactly where it was made (no fuzz, no offset, no backups), or the
    # configure step stops.
    find_program(DODARIR_PATCH_PROGRAM patch REQUIRED)
    foreach(patchFile IN LISTS DODARIR_FRAMEWORK_PATCHES)
        execute_process(
            COMMAND "${DODARIR_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -i "${patchFile}"
            WORKING_DIRECTORY "${DODARIR_PATCHED_MODULES_DIR}"
            RESULT_VARIABLE patchResult
            OUTPUT_VARIABLE patchOutput
            ERROR_VARIABLE patchOutput)
        if(NOT patchResult EQUAL 0 OR patchOutput MATCHES "offset|fuzz")
            file(REMOVE_RECURSE "${DODARIR_PATCHED_MODULES_DIR}")
            message(FATAL_ERROR "${patchFile} does not apply exactly to ${JUCE_MODULES_DIR} (JUCE ${JUCE_VERSION}):\n${patchOutput}")
        endif()
    endforeach()
    file(WRITE "${stampFile}" "${stampText}")
endif()

# Point the framework's module targets at the copies. Our targets put the copies first on their
# include path, so that <juce_audio_processors/...> finds them before the installed modules.
function(dodarir_retarget_module target module)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    if(sources)
        list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${DODARIR_PATCHED_MODULES_DIR}/${module}/")
        set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
    endif()
endfunction()

dodarir_retarget_module(juce_core juce_core)
dodarir_retarget_module(juce_audio_processors juce_audio_processors)
dodarir_retarget_module(juce_opengl juce_opengl)
dodarir_retarget_module(juce_gui_basics juce_gui_basics)
foreach(format VST3 Standalone LV2 VST Unity)
    if(TARGET juce_audio_plugin_client_${format})
        dodarir_retarget_module(juce_audio_plugin_client_${format} juce_audio_plugin_client)
    endif()
endforeach()
if(TARGET juce_audio_plugin_client_utils)
    dodarir_retarget_module(juce_audio_plugin_client_utils juce_audio_plugin_client)
endif()
set_target_properties(juce_core PROPERTIES INTERFACE_JUCE_MODULE_PATH "${DODARIR_PATCHED_MODULES_DIR}")
set_target_properties(juce_audio_processors PROPERTIES INTERFACE_JUCE_MODULE_PATH "${DODARIR_PATCHED_MODULES_DIR}")
set_target_properties(juce_audio_plugin_client PROPERTIES INTERFACE_JUCE_MODULE_PATH "${DODARIR_PATCHED_MODULES_DIR}")
set_target_properties(juce_opengl PROPERTIES INTERFACE_JUCE_MODULE_PATH "${DODARIR_PATCHED_MODULES_DIR}")
set_target_properties(juce_gui_basics PROPERTIES INTERFACE_JUCE_MODULE_PATH "${DODARIR_PATCHED_MODULES_DIR}")

include_directories(BEFORE "${DODARIR_PATCHED_MODULES_DIR}")
