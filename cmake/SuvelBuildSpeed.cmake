# What keeps the build quick: every target's sources share a precompiled header of the framework
# and standard headers they nearly all include, and ccache is told what it must accept to cache
# compilations that use one.

option(SUVEL_PRECOMPILED_HEADERS "Precompile the framework's headers for the program, tests and benchmarks" ON)

set(SUVEL_PRECOMPILED_HEADERS_LIST
    <algorithm>
    <array>
    <atomic>
    <cmath>
    <functional>
    <map>
    <memory>
    <string>
    <vector>
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_audio_processors/juce_audio_processors.h>
    <juce_dsp/juce_dsp.h>)

# target: a target whose sources include the program's headers; extra arguments are further headers.
function(suvel_precompile_headers target)
    if(SUVEL_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${SUVEL_PRECOMPILED_HEADERS_LIST} ${ARGN})
    endif()
endfunction()

# ccache caches compilations that read a precompiled header only when it may ignore the header's
# time stamps and the compiler's __TIME__ macros (which the program does not use).
foreach(language C CXX)
    if(CMAKE_${language}_COMPILER_LAUNCHER MATCHES "ccache$")
        set(CMAKE_${language}_COMPILER_LAUNCHER
            ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            ${CMAKE_${language}_COMPILER_LAUNCHER})
    endif()
endforeach()

# The program's and the tests' sources are compiled in batches (unity builds): most of a source's
# compile time goes to the framework's inline code, which a batch compiles once. Names local to a
# source file are therefore unique across its target: no two anonymous namespaces of one target may
# declare one name.
option(SUVEL_UNITY_BUILD "Compile the program's and the tests' sources in batches" ON)

# Sources that include Windows' own headers (directly or through a test helper) compile alone: those
# headers' macros would reach the other sources of a batch.
function(suvel_unity_build target)
    if(NOT SUVEL_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    # In a batch every source is an included file, for which GCC warns about each test fixture in an
    # anonymous namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            file(STRINGS "${source}" platformIncludes
                REGEX "#[ ]*include [<\"](windows|winsock2|ws2tcpip|bcrypt|wincrypt|shellapi|shlobj|SpecialFiles|SmallDisk)\\.h[>\"]")
            if(platformIncludes)
                set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()

# mold links the test programs, each of which holds the whole framework, about eight times faster
# than the default linker. Used where it is installed (tools/install-deps.sh installs it).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    find_program(SUVEL_MOLD mold)
    option(SUVEL_USE_MOLD "Link with mold where it is installed" ON)
    if(SUVEL_MOLD AND SUVEL_USE_MOLD)
        add_link_options(-fuse-ld=mold)
    endif()
endif()
