# Fails when a program source includes against the floor plan: imports point one way only,
#
#     base  <-  engine  <-  core  <-  search  <-  editor, cli, update  <-  plugin, standalone
#
# each folder importing only from folders to its left; editor, cli and update do not import each
# other, and of the shell the standalone program alone imports the plug-in. Tests, benchmarks and
# tools are outside the plan.
#
# Usage: cmake -DSOURCE_DIR=<tree> -P cmake/SuvelImportCheck.cmake
# Prints one line per include against the plan and exits non-zero if there is any.

cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# What each folder may import.
set(planFolders base engine core search editor cli update plugin standalone)
set(allowed_base)
set(allowed_engine base)
set(allowed_core base engine)
set(allowed_search base engine core)
set(allowed_editor base engine core search)
set(allowed_cli base engine core search)
set(allowed_update base engine core search)
set(allowed_plugin base engine core search editor cli update)
set(allowed_standalone base engine core search editor cli update plugin)

# Programs' entry points that sit in a lower folder beside the logic they start belong to the
# shell: the renderer's main() makes the plug-in's own processor for the command's logic, and the
# renderer takes the update service's signature check that refuses everything.
set(shellFiles cli/Main.cpp cli/UpdateSignaturesRefused.cpp)

set(violations "")
foreach(folder IN LISTS planFolders)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
        "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.inl")
    list(SORT sources)
    foreach(source IN LISTS sources)
        set(level "${folder}")
        if(source IN_LIST shellFiles)
            set(level plugin)
        endif()
        file(STRINGS "${SOURCE_DIR}/${source}" includeLines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        get_filename_component(sourceDir "${source}" DIRECTORY)
        foreach(line IN LISTS includeLines)
            if(NOT line MATCHES "include[ \t]*([\"<])([^\">]+)[\">]")
                continue()
            endif()
            set(quote "${CMAKE_MATCH_1}")
            set(included "${CMAKE_MATCH_2}")
            # A quoted name is looked for beside the source first, then from the tree's root.
            set(target "${included}")
            if(quote STREQUAL "\"" AND (included MATCHES "^\\.\\.?/" OR EXISTS "${SOURCE_DIR}/${sourceDir}/${included}"))
                cmake_path(APPEND sourceDir "${included}" OUTPUT_VARIABLE target)
                cmake_path(NORMAL_PATH target)
            endif()
            if(NOT target MATCHES "^([^/]+)/")
                continue()
            endif()
            set(importedFolder "${CMAKE_MATCH_1}")
            if(importedFolder STREQUAL folder OR importedFolder STREQUAL level OR NOT importedFolder IN_LIST planFolders
               OR importedFolder IN_LIST allowed_${level})
                continue()
            endif()
            string(APPEND violations
                "import against the floor plan: ${source} includes ${target} (${folder} -> ${importedFolder})\n")
        endforeach()
    endforeach()
endforeach()

if(violations)
    string(REGEX MATCHALL "\n" lines "${violations}")
    list(LENGTH lines count)
    message("${violations}")
    message(FATAL_ERROR "${count} import(s) against the floor plan")
endif()
