# Our code in layers, each a library of its own whose dependencies are the directions allowed:
#
#     plugin/     the host-facing processor: sees every layer below (it is compiled into DodarirZuza)
#     ui/         the editor and its views: sees ui/scene, blueprint and core
#     ui/scene/   the 3-D scene: sees blueprint and core
#     engine/     the processing graphs: sees core
#     blueprint/  the script root: sees nothing of ours
#     core/       parameters, tables, spatial managers: sees nothing of ours
#
# Includes are written from the project root ("core/X.h"), so the root itself is never an include
# directory of a layer. Each layer instead offers a directory of its own holding one link to its
# folder, and a layer sees exactly the folders of the layers it depends on: including a header of
# any other layer fails to compile ("No such file or directory"). A path with ".." could still
# step from a layer's folder, or from a folder it sees, into another ("../engine/X.h" in core/):
# before a layer compiles, CheckLayerIncludes.cmake refuses every include that lands outside the
# folders the layer sees.
#
# The framework's modules are compiled once, in DodarirZuza; the layers take its definitions and
# its framework include directories, and their objects go into the same static library.

set(DODARIR_LAYER_VIEWS "${CMAKE_BINARY_DIR}/layer-views")

# dodarir_add_layer(<target> <folder> [DEPENDS <layers>...] [LIBRARIES <targets>...])
function(dodarir_add_layer target folder)
    cmake_parse_arguments(PARSE_ARGV 2 LAYER "" "" "DEPENDS;LIBRARIES")

    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    add_library(${target} OBJECT ${sources} ${headers})
    dodarir_add_warnings(${sources})

    dodarir_add_layer_view(${target} ${folder})
    target_include_directories(${target} PUBLIC "${DODARIR_LAYER_VIEWS}/${target}")
    target_link_libraries(${target} PUBLIC ${LAYER_DEPENDS} ${LAYER_LIBRARIES})
    dodarir_use_framework(${target})

    # The folders this layer sees: its own and those of the layers below it.
    set(seen ${folder})
    foreach(dependency IN LISTS LAYER_DEPENDS)
        get_target_property(dependencyFolders ${dependency} DODARIR_LAYER_FOLDERS)
        list(APPEND seen ${dependencyFolders})
    endforeach()
    list(REMOVE_DUPLICATES seen)
    set_target_properties(${target} PROPERTIES DODARIR_LAYER_FOLDERS "${seen}")
    dodarir_check_layer_includes(${target} ${folder} "${seen}" ${sources} ${headers})
endfunction()

set(DODARIR_CHECK_LAYER_INCLUDES "${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake")

# Runs the include check of <folder> whenever one of its files changes; <target> builds after it.
function(dodarir_check_layer_includes target folder seen)
    string(REPLACE ";" "|" seenText "${seen}")
    set(stamp "${CMAKE_BINARY_DIR}/layer-includes/${target}.checked")
    add_custom_command(
        OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/layer-includes"
        COMMAND "${CMAKE_COMMAND}" "-DROOT=${PROJECT_SOURCE_DIR}" "-DFOLDER=${folder}" "-DALLOWED=${seenText}"
                "-DSTAMP=${stamp}" -P "${DODARIR_CHECK_LAYER_INCLUDES}"
        DEPENDS ${ARGN} "${DODARIR_CHECK_LAYER_INCLUDES}"
        COMMENT "Checking that the includes of ${folder}/ stay within the folders it sees"
        VERBATIM)
    add_custom_target(${target}_include_check DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_include_check)
endfunction()

# The directory that shows <folder> of the source tree, and nothing else, to includes.
function(dodarir_add_layer_view target folder)
    set(link "${DODARIR_LAYER_VIEWS}/${target}/${folder}")
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
endfunction()

# The framework's headers without its sources, which only DodarirZuza compiles.
add_library(dodarir_framework_headers INTERFACE)
target_link_libraries(dodarir_framework_headers INTERFACE ${DODARIR_FRAMEWORK_MODULES})

# Compiles <target> as DodarirZuza compiles its own sources: same definitions and options, same
# framework headers.
function(dodarir_use_framework target)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:DodarirZuza,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:DodarirZuza,COMPILE_OPTIONS>)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:dodarir_framework_headers,INTERFACE_INCLUDE_DIRECTORIES>)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

dodarir_add_layer(dodarir_core core)
dodarir_add_layer(dodarir_engine engine
    DEPENDS dodarir_core
    LIBRARIES DodarirAssets)
dodarir_add_layer(dodarir_blueprint blueprint
    LIBRARIES blueprint_yoga blueprint_duktape)
dodarir_add_layer(dodarir_ui_scene ui/scene
    DEPENDS dodarir_core dodarir_blueprint
    LIBRARIES DodarirAssets)
dodarir_add_layer(dodarir_ui ui
    DEPENDS dodarir_core dodarir_blueprint dodarir_ui_scene
    LIBRARIES DodarirAssets DodarirScriptBundle)

# The processor sits on top and is the plug-in's own code in DodarirZuza.
file(GLOB DODARIR_PLUGIN_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/plugin/*.cpp")
file(GLOB DODARIR_PLUGIN_HEADERS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/plugin/*.h")
target_sources(DodarirZuza PRIVATE ${DODARIR_PLUGIN_SOURCES} ${DODARIR_PLUGIN_HEADERS})
dodarir_add_warnings(${DODARIR_PLUGIN_SOURCES})
dodarir_add_layer_view(dodarir_plugin plugin)
target_include_directories(DodarirZuza PRIVATE "${DODARIR_LAYER_VIEWS}/dodarir_plugin")
target_link_libraries(DodarirZuza PRIVATE
    dodarir_core dodarir_engine dodarir_blueprint dodarir_ui_scene dodarir_ui)
