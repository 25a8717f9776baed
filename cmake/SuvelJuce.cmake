# The JUCE modules are compiled once per build and linked as static libraries by every target:
#   suvel_juce_base   every module the program uses but the plug-in hosting one
#   suvel_juce        suvel_juce_base and juce_audio_processors, juce_audio_utils: what the
#                     deliverables, the tests of the program and the benchmarks link
#   suvel_juce_host   suvel_juce_base and juce_audio_processors with VST3 (and on Linux LV2)
#                     hosting: what the host tests and the peer chain's timer link. The deliverables
#                     never host plug-ins, so only this one module is compiled a second time.
#   suvel_juce_core_offline  (Linux) juce_core without curl, for suvel-render: the one other module
#                     compiled twice.
# The modules are linked PRIVATE; their include paths and definitions are passed on.

set(SUVEL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    ${SUVEL_PLATFORM_JUCE_DEFINITIONS}
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

function(suvel_juce_library_settings target)
    target_compile_definitions(${target}
        PUBLIC ${SUVEL_JUCE_DEFINITIONS} ${ARGN}
        INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PUBLIC juce::juce_recommended_config_flags suvel_system_libraries)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# Every module a module below juce_audio_processors may look for is named, so that each is compiled
# the same way whichever library links it.
set(SUVEL_JUCE_BASE_MODULES
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_audio_basics
    juce::juce_dsp
    juce::juce_cryptography
    juce::juce_gui_extra
    juce::juce_gui_basics
    juce::juce_graphics
    juce::juce_data_structures
    juce::juce_events
    juce::juce_core)

add_library(suvel_juce_base STATIC)
target_link_libraries(suvel_juce_base PRIVATE ${SUVEL_JUCE_BASE_MODULES})
suvel_juce_library_settings(suvel_juce_base)

# The processor libraries live in a folder of their own, where the base modules' sources are
# marked as headers, so that linking the modules there compiles juce_audio_processors only.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/juce-processors ${CMAKE_BINARY_DIR}/juce-processors)

# On Linux the framework reaches HTTPS through libcurl; suvel-render, offline, links juce_core
# without it (see the folder's notes).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/juce-core-offline ${CMAKE_BINARY_DIR}/juce-core-offline)
endif()

function(suvel_apply_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
