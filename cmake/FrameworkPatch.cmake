# Builds against our own copy of the framework modules that hold its VST3 client and its processor
# graph, with cmake/patches/juce-framework.patch applied at configure time:
# - the client accepts host buffers whose channel counts differ from the bus layouts (some hosts
#   declare the bus's default width on a bus they have set narrower): it uses the channels both
#   sides have and silences the rest, instead of handing the plug-in a blank block;
# - a block longer than the one the client was prepared for is not copied into its scratch buffer;
# - a saved-state trailer whose private-data size does not fit in the block is refused, and its
#   private tree is read only when it is well formed with every count and size bounded by the
#   bytes left (nesting and names bounded too), so any trailer is read in linear time;
# - the client reads its input channel maps by reference instead of copying one (a heap
#   allocation) on every block;
# - the processor graph prepares its nodes and builds its render sequence on the thread that
#   prepares it, not later on the message thread while the host already processes;
# - a non-finite value from the host (setParamNormalized, a parameter queue) changes no parameter,
#   and a text a parameter cannot read (it answers NaN) makes getParamValueByString return false;
# - setupProcessing refuses rates outside 1 Hz to 1.536 MHz (NaN included) and maximum block sizes
#   outside 1 to 2^20 samples, keeping the previous setup;
# - the graph's render sequence keeps its output buffer at the prepared size, so a block shorter
#   than the last one does not reallocate it.
# Only the copies in the build tree are changed; the framework installed on the system is not.

set(DODARIR_FRAMEWORK_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/juce-framework.patch")
set(DODARIR_PATCHED_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(patchedModules juce_audio_processors juce_audio_plugin_client)
set(patchedFiles
    juce_audio_processors/format_types/juce_VST3Common.h
    juce_audio_processors/processors/juce_AudioProcessorGraph.cpp
    juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DODARIR_FRAMEWORK_PATCH}")

file(SHA256 "${DODARIR_FRAMEWORK_PATCH}" patchHash)
set(stampText "${JUCE_MODULES_DIR} ${JUCE_VERSION} ${patchHash}")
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

    # The framework's files end lines with CR LF; the patch is kept with plain line ends.
    foreach(file IN LISTS patchedFiles)
        file(READ "${DODARIR_PATCHED_MODULES_DIR}/${file}" content)
        string(REPLACE "\r\n" "\n" content "${content}")
        file(WRITE "${DODARIR_PATCHED_MODULES_DIR}/${file}" "${content}")
    endforeach()

    find_program(DODARIR_PATCH_PROGRAM patch REQUIRED)
    execute_process(
        COMMAND "${DODARIR_PATCH_PROGRAM}" -p1 --forward --batch --silent -i "${DODARIR_FRAMEWORK_PATCH}"
        WORKING_DIRECTORY "${DODARIR_PATCHED_MODULES_DIR}"
        RESULT_VARIABLE patchResult
        OUTPUT_VARIABLE patchOutput
        ERROR_VARIABLE patchOutput)
    if(NOT patchResult EQUAL 0)
        file(REMOVE_RECURSE "${DODARIR_PATCHED_MODULES_DIR}")
        message(FATAL_ERROR "The framework patch does not apply to ${JUCE_MODULES_DIR} (JUCE ${JUCE_VERSION}):\n${patchOutput}")
    endif()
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

dodarir_retarget_module(juce_audio_processors juce_audio_processors)
foreach(format VST3 Standalone LV2 VST Unity)
    if(TARGET juce_audio_plugin_client_${format})
        dodarir_retarget_module(juce_audio_plugin_client_${format} juce_audio_plugin_client)
    endif()
endforeach()
if(TARGET juce_audio_plugin_client_utils)
    dodarir_retarget_module(juce_audio_plugin_client_utils juce_audio_plugin_client)
endif()
set_target_properties(juce_audio_processors PROPERTIES INTERFACE_JUCE_MODULE_PATH "${DODARIR_PATCHED_MODULES_DIR}")
set_target_properties(juce_audio_plugin_client PROPERTIES INTERFACE_JUCE_MODULE_PATH "${DODARIR_PATCHED_MODULES_DIR}")

include_directories(BEFORE "${DODARIR_PATCHED_MODULES_DIR}")
