juce_add_plugin(DodarirZuza
    PRODUCT_NAME "Dodarir Zuza"
    COMPANY_NAME "Zozavodi"
    PLUGIN_MANUFACTURER_CODE proj
    PLUGIN_CODE ZIRO
    VERSION 1.10.0
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Spatial Fx Ambisonic Up-Downmix
    COPY_PLUGIN_AFTER_BUILD FALSE)

# JUCE's CMake moves "Fx" to the front of the sub-categories; hosts see the string as written here.
foreach(property COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(definitions DodarirZuza ${property})
    if(definitions)
        list(FILTER definitions EXCLUDE REGEX "^JucePlugin_Vst3Category=")
        list(APPEND definitions [[JucePlugin_Vst3Category="Spatial|Fx|Ambisonic|Up-Downmix"]])
        set_target_properties(DodarirZuza PROPERTIES ${property} "${definitions}")
    endif()
endforeach()

target_compile_definitions(DodarirZuza PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # The test host and the render tool load the bundle through the same static library.
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

set(DODARIR_FRAMEWORK_MODULES
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_dsp
    juce::juce_opengl
    juce::juce_gui_extra)
target_link_libraries(DodarirZuza
    PRIVATE
        ${DODARIR_FRAMEWORK_MODULES}
    PUBLIC
        PkgConfig::AUDIO_CODECS
        juce::juce_recommended_config_flags)

# The binaural convolver runs on single-precision FFTW, linked statically so the bundle needs
# nothing installed; its symbols stay inside our binaries, clear of any FFTW that a host has loaded.
find_library(DODARIR_FFTW3F_STATIC NAMES libfftw3f.a REQUIRED)
target_link_libraries(DodarirZuza PRIVATE "${DODARIR_FFTW3F_STATIC}")
target_link_options(DodarirZuza INTERFACE "LINKER:--exclude-libs,libfftw3f.a")
# The framework's FFT keeps its own code: it would plan on FFTW from its loader threads, outside
# the lock that serialises our planning.

if(TARGET DodarirAssets)
    target_link_libraries(DodarirZuza PUBLIC DodarirAssets)
endif()

# Targets that link the shared code outside the plug-in (tests, tools) see its headers and
# definitions the way the VST3 wrapper target does, and every layer from the project root.
function(dodarir_use_shared_code target)
    target_link_libraries(${target} PRIVATE DodarirZuza)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" $<TARGET_PROPERTY:DodarirZuza,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:DodarirZuza,COMPILE_DEFINITIONS>)
endfunction()

# Our own code, layer by layer (see there).
include(Layers)
