# Refuses includes that step around the floors: a path with ".." (or an absolute one) reaches a
# header through the including file's own folder, or through a floor's include directory, where
# the floor's include directories alone would not find it. Each such path, resolved the ways the
# compiler would resolve it, must land in a folder the floor sees.
#
#     cmake -DROOT=<source tree> -DFOLDER=<floor folder> -DALLOWED=<folder>|<folder>... \
#           [-DSTAMP=<file written on success>] -P CheckLayerIncludes.cmake
#
# Exits with an error naming every refused include.

foreach(argument ROOT FOLDER ALLOWED)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "CheckLayerIncludes: ${argument} is not set")
    endif()
endforeach()
string(REPLACE "|" ";" allowedFolders "${ALLOWED}")

# True when <path> (relative to ROOT, normalised) lies in one of the allowed folders.
function(dodarir_path_is_allowed path result)
    foreach(folder IN LISTS allowedFolders)
        string(LENGTH "${folder}/" prefixLength)
        string(SUBSTRING "${path}" 0 ${prefixLength} prefix)
        if(prefix STREQUAL "${folder}/")
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${result} FALSE PARENT_SCOPE)
endfunction()

file(GLOB sources "${ROOT}/${FOLDER}/*.h" "${ROOT}/${FOLDER}/*.cpp")
set(refused "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH sourceName "${ROOT}" "${source}")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
            continue()
        endif()
        set(opening "${CMAKE_MATCH_1}")
        set(included "${CMAKE_MATCH_2}")
        set(quoted FALSE)
        if(opening STREQUAL "\"")
            set(quoted TRUE)
        endif()
        string(REPLACE "\\" "/" included "${included}")

        # Paths without ".." find only what the floor's include directories offer (or the
        # including file's own folder, which is the floor's own).
        set(candidates "")
        if(IS_ABSOLUTE "${included}")
            list(APPEND candidates "${included}")
        elseif(included MATCHES "(^|/)\\.\\.(/|$)")
            if(quoted)
                list(APPEND candidates "${ROOT}/${FOLDER}/${included}")
            endif()
            list(APPEND candidates "${ROOT}/${included}")
        endif()

        foreach(candidate IN LISTS candidates)
            cmake_path(NORMAL_PATH candidate)
            file(RELATIVE_PATH relative "${ROOT}" "${candidate}")
            # Outside the source tree: not one of ours.
            if(relative MATCHES "^\\.\\./" OR relative STREQUAL ".." OR IS_ABSOLUTE "${relative}")
                continue()
            endif()
            dodarir_path_is_allowed("${relative}" allowed)
            if(NOT allowed)
                string(APPEND refused "\n  ${sourceName} includes ${included}, which is ${relative}")
                break()
            endif()
        endforeach()
    endforeach()
endforeach()

if(refused)
    string(REPLACE ";" ", " allowedText "${allowedFolders}")
    message(FATAL_ERROR "Includes that leave the floor of ${FOLDER}/ (it sees ${allowedText}/):${refused}\n"
                        "Write includes from the project root (\"core/X.h\"); a floor may include only the floors below it.")
endif()

if(DEFINED STAMP)
    file(TOUCH "${STAMP}")
endif()
