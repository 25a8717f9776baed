# The JUCE modules are compiled once per configuration into one static library that every target
# links, instead of once per consumer. The modules are linked PRIVATE; their include paths and
# definitions are passed on. Extra arguments are further module settings of that copy only.
function(suvel_add_juce_library target)
    add_library(${target} STATIC)

    target_link_libraries(${target}
        PRIVATE
            juce::juce_audio_utils
            juce::juce_audio_processors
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
            juce::juce_core
        PUBLIC
            juce::juce_recommended_config_flags
            suvel_system_libraries)

    target_compile_definitions(${target}
        PUBLIC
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
            JUCE_STRICT_REFCOUNTEDPOINTER=1
            ${ARGN}
        INTERFACE
            $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)

    target_include_directories(${target}
        INTERFACE
            $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)

    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

suvel_add_juce_library(suvel_juce)

function(suvel_apply_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
