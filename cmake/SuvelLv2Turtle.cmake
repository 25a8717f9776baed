# Corrects the Turtle that the framework's LV2 helper writes into the bundle, so that it validates
# against the LV2 vocabularies (lv2-dev's Turtle files). Run as a script after the helper:
#   cmake -DBUNDLE=<folder of the .lv2 bundle> -P SuvelLv2Turtle.cmake
#
# What the helper gets wrong, and what becomes of it:
# - Port properties (enumeration, toggled) and port groups on the host parameters, which are LV2
#   parameters and not ports: dropped; the scale points still name every choice, and the groups stay
#   declared.
# - doap:maintainer and doap:release on the plug-in, whose domain is a doap:Project: they move to the
#   plug-in's lv2:project, where hosts look for the maintainer too. (Typing the plug-in itself a
#   doap:Project would make lilv report that as its class.) The maintainer's empty homepage and
#   mail address (<>, the file itself) are dropped.
# - The UI declares the resize-refusal feature as extension data and the options interface as a
#   feature: each is moved to where it belongs.
# - One preset with an empty name that sets an undeclared property: the program has no programs to
#   choose, so the manifest names none.

if(NOT DEFINED BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "SuvelLv2Turtle.cmake: BUNDLE must name the LV2 bundle folder")
endif()

function(suvel_rewrite file)
    if(NOT EXISTS "${BUNDLE}/${file}")
        message(FATAL_ERROR "SuvelLv2Turtle.cmake: ${BUNDLE}/${file} is missing")
    endif()
    file(READ "${BUNDLE}/${file}" text)
    set(original "${text}")
    cmake_language(CALL suvel_fix_${file} text)
    if(text STREQUAL original)
        message(FATAL_ERROR "SuvelLv2Turtle.cmake: nothing to correct in ${file}; the helper's output changed")
    endif()
    file(WRITE "${BUNDLE}/${file}" "${text}")
endfunction()

macro(suvel_fix_dsp.ttl var)
    string(REGEX REPLACE "\n\tlv2:portProperty lv2:[a-z]+( , lv2:[a-z]+)* ;" "" ${var} "${${var}}")
    string(REGEX REPLACE "\n\tpg:group plug:[A-Za-z0-9_]+ ;" "" ${var} "${${var}}")
    string(REPLACE "\tdoap:maintainer [" "\tlv2:project [\n\ta doap:Project ;\n\tdoap:maintainer [" ${var} "${${var}}")
    string(REGEX REPLACE "(\tdoap:release \\[\n\t\ta doap:Version ;\n\t\tdoap:revision \"[^\"\n]*\" ;\n\t\\] ;\n)" "\\1\t] ;\n" ${var} "${${var}}")
    string(REPLACE "\t\tfoaf:homepage <> ;\n" "" ${var} "${${var}}")
    string(REPLACE "\t\tfoaf:mbox <> ;\n" "" ${var} "${${var}}")
endmacro()

macro(suvel_fix_ui.ttl var)
    string(REPLACE "\t\topts:interface ,\n\t\tui:noUserResize ,\n" "\t\topts:interface ,\n" ${var} "${${var}}")
    string(REPLACE "\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:interface ,\n"
                   "\tlv2:optionalFeature\n\t\tui:resize ,\n\t\tui:noUserResize ,\n" ${var} "${${var}}")
endmacro()

macro(suvel_fix_manifest.ttl var)
    string(REGEX REPLACE "\n<[^>\n]*:preset[0-9]+>\n\ta pset:Preset ;\n[^]]*\\] \\.\n" "" ${var} "${${var}}")
endmacro()

suvel_rewrite(dsp.ttl)
suvel_rewrite(ui.ttl)
suvel_rewrite(manifest.ttl)
