# Runs the import check (cmake/SuvelImportCheck.cmake) on small trees made from a table of
# includes, and fails unless it reports exactly the includes against the floor plan, and passes a
# tree holding only allowed ones.
#
# Usage: cmake -DCHECK_SCRIPT=<SuvelImportCheck.cmake> -DWORK_DIR=<scratch folder> -P ImportCheckCases.cmake

cmake_minimum_required(VERSION 3.22)

# Each case: the including file | its include line | what the check reports, empty when allowed.
set(cases
    "engine/capture/CaptureReader.cpp|#include \"base/files/FileReading.h\"|"
    "engine/capture/CaptureReader.cpp|#include \"core/library/LibraryFiles.h\"|engine/capture/CaptureReader.cpp includes core/library/LibraryFiles.h (engine -> core)"
    "engine/capture/LstmModel.cpp|#include \"../../core/text/JsonText.h\"|engine/capture/LstmModel.cpp includes core/text/JsonText.h (engine -> core)"
    "engine/dsp/Filter.cpp|#include \"Biquad.h\"|"
    "engine/dsp/Biquad.h|#include <cmath>|"
    "core/library/Library.cpp|#include \"engine/SoundEngine.h\"|"
    "core/sound/Sound.cpp|#include \"editor/SuvelEditor.h\"|core/sound/Sound.cpp includes editor/SuvelEditor.h (core -> editor)"
    "core/midi/MidiControl.cpp|#include \"editor/SuvelEditor.h\"|core/midi/MidiControl.cpp includes editor/SuvelEditor.h (core -> editor)"
    "core/presets/FactoryPresets.cpp|#include \"search/ToneSearch.h\"|core/presets/FactoryPresets.cpp includes search/ToneSearch.h (core -> search)"
    "search/ToneSearch.inl|  #  include \"editor/prompt/PromptSearch.h\"|search/ToneSearch.inl includes editor/prompt/PromptSearch.h (search -> editor)"
    "search/ToneLexicon.cpp|#include \"SuvelBinaryData.h\"|"
    "update/UpdateService.cpp|#include \"editor/look/PanelPalette.h\"|update/UpdateService.cpp includes editor/look/PanelPalette.h (update -> editor)"
    "editor/SuvelEditor.cpp|#include \"cli/RenderOptions.h\"|editor/SuvelEditor.cpp includes cli/RenderOptions.h (editor -> cli)"
    "editor/SuvelEditor.cpp|#include \"search/ToneSearch.h\"|"
    "cli/RenderJobs.cpp|#include <update/UpdateManifest.h>|cli/RenderJobs.cpp includes update/UpdateManifest.h (cli -> update)"
    "cli/SoundChoice.cpp|#include \"plugin/SuvelProcessor.h\"|cli/SoundChoice.cpp includes plugin/SuvelProcessor.h (cli -> plugin)"
    "cli/Main.cpp|#include \"plugin/SuvelProcessor.h\"|"
    "plugin/PluginEntry.cpp|#include \"standalone/ConsoleOutput.h\"|plugin/PluginEntry.cpp includes standalone/ConsoleOutput.h (plugin -> standalone)"
    "standalone/StandaloneApp.cpp|#include \"plugin/PluginEntry.h\"|"
    "tests/core/LibraryTests.cpp|#include \"editor/SuvelEditor.h\"|")

function(make_tree tree withViolations)
    file(REMOVE_RECURSE "${tree}")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" fields "${case}")
        list(GET fields 0 source)
        list(GET fields 1 line)
        list(GET fields 2 violation)
        if(violation AND NOT withViolations)
            continue()
        endif()
        file(APPEND "${tree}/${source}" "${line}\n")
    endforeach()
endfunction()

function(run_check tree resultVariable reportVariable)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK_SCRIPT}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    string(REGEX MATCHALL "import against the floor plan: [^\n]*" reported "${output}${errors}")
    list(SORT reported)
    set(${resultVariable} "${result}" PARENT_SCOPE)
    set(${reportVariable} "${reported}" PARENT_SCOPE)
endfunction()

set(expected "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 2 violation)
    if(violation)
        list(APPEND expected "import against the floor plan: ${violation}")
    endif()
endforeach()
list(SORT expected)

make_tree("${WORK_DIR}/against" TRUE)
run_check("${WORK_DIR}/against" result reported)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with includes against the floor plan")
endif()
if(NOT reported STREQUAL expected)
    string(REPLACE ";" "\n  " reported "${reported}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "the check reported\n  ${reported}\nwhere it should report\n  ${expected}")
endif()

make_tree("${WORK_DIR}/allowed" FALSE)
run_check("${WORK_DIR}/allowed" result reported)
if(NOT result EQUAL 0 OR reported)
    message(FATAL_ERROR "the check failed a tree of allowed includes: ${reported}")
endif()
