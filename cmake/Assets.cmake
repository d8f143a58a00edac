# Everything under assets/ is compiled into the library as byte arrays (namespace BinaryData).
file(GLOB_RECURSE DODARIR_ASSET_FILES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/assets/*.wav"
    "${PROJECT_SOURCE_DIR}/assets/*.png"
    "${PROJECT_SOURCE_DIR}/assets/*.ttf"
    "${PROJECT_SOURCE_DIR}/assets/*.js"
    "${PROJECT_SOURCE_DIR}/assets/*.obj"
    "${PROJECT_SOURCE_DIR}/assets/*.vert"
    "${PROJECT_SOURCE_DIR}/assets/*.frag")
if(DODARIR_ASSET_FILES)
    juce_add_binary_data(DodarirAssets
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${DODARIR_ASSET_FILES})
    set_target_properties(DodarirAssets PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # The framework regenerates the arrays only when the list of files changes; configuring again
    # whenever an asset's content changes rewrites that list, so edited assets are picked up too.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DODARIR_ASSET_FILES})
endif()
