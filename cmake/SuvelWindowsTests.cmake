# What the Windows test programs need besides the shared test targets (included from tests/).

# A program that stands in for a downloaded installer, for the installer launch tests.
add_executable(suvel_installer_stand_in ${CMAKE_CURRENT_SOURCE_DIR}/windows/InstallerStandIn.cpp)
target_link_libraries(suvel_installer_stand_in PRIVATE shell32)
add_dependencies(suvel_tests suvel_installer_stand_in)

# The start-up probe reads its arguments as Windows keeps them, in UTF-16.

# The update tests' HTTPS server runs on Mbed TLS there, with certificates made by the openssl tool.
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/certificates/trusted-ca.der
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/update/endtoend/make_test_certificates.sh ${CMAKE_CURRENT_BINARY_DIR}/certificates
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/update/endtoend/make_test_certificates.sh
    COMMENT "Making the update tests' certificates")
add_custom_target(suvel_update_test_certificates DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/certificates/trusted-ca.der)
add_dependencies(suvel_update_tests suvel_update_test_certificates)
# The update loop end to end serves the installer this build makes (a build without makensis has none,
# and that test says so).
if(TARGET suvel_setup)
    add_dependencies(suvel_update_tests suvel_setup)
endif()
suvel_build_paths(suvel_update_tests testCertificates "${SUVEL_TEST_PATH_PREFIX}${CMAKE_CURRENT_BINARY_DIR}/certificates"
    releasePackage "${SUVEL_TEST_PATH_PREFIX}${SUVEL_SETUP_FILE}" releaseVersion "${PROJECT_VERSION}")

# The standalone program under Wine, on the display and in the prefix that tools/run-windows-tests.sh
# prepares. Wine 8.0 lacks IDXGIOutput::WaitForVBlank, on which the framework's repaints wait: this
# test-only stand-in for dxgi.dll supplies it. It is loaded from a copy of the program's folder and
# never shipped.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    add_library(suvel_wine_vblank_dxgi SHARED ${CMAKE_CURRENT_SOURCE_DIR}/windows/WineVBlankDxgi.c)
    target_link_libraries(suvel_wine_vblank_dxgi PRIVATE dxguid)
    set_target_properties(suvel_wine_vblank_dxgi PROPERTIES
        PREFIX "" OUTPUT_NAME dxgi RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/wine-vblank)
    add_test(NAME StandaloneProgram.StartsShowsWindowAndQuits
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/standalone/run_standalone_wine.sh
                "$<TARGET_FILE:OrlaviSuvel_Standalone>" "${CMAKE_CURRENT_BINARY_DIR}/standalone"
                "$<TARGET_FILE:suvel_wine_vblank_dxgi>" ${SUVEL_WINE})
    # Alone: the key that closes it goes to the focused window, which another test's window could take.
    set_tests_properties(StandaloneProgram.StartsShowsWindowAndQuits PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
    add_test(NAME StandaloneProgram.PrintsItsVersion
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/standalone/run_version.sh
                "Orlavi Suvel ${PROJECT_VERSION}" "$<TARGET_FILE:OrlaviSuvel_Standalone>" ${SUVEL_WINE})
endif()

# A UI Automation client that lists the standalone window's elements as a screen reader reads them
# and looks for a knob and a button by name. Wine 8.0's UI Automation gives the window's element but
# never answers a step into the editor's elements: the run ends as skipped (status 3) while that is
# so, and passes or fails by the names where UI Automation gives the tree.
add_executable(suvel_uia_names ${CMAKE_CURRENT_SOURCE_DIR}/windows/UiaElementNames.cpp)
target_link_libraries(suvel_uia_names PRIVATE ole32 oleaut32)
if(CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME StandaloneProgram.ScreenReaderFindsControlsByName
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/run_uia_names_wine.sh
                "$<TARGET_FILE:suvel_uia_names>" "$<TARGET_FILE:OrlaviSuvel_Standalone>" "${CMAKE_CURRENT_BINARY_DIR}/uia"
                "$<TARGET_FILE:suvel_wine_vblank_dxgi>" ${SUVEL_WINE} "Input Level" "Presets")
    # It sends no keys, so it runs beside the unit tests (and starts early: it waits most of its time).
    set_tests_properties(StandaloneProgram.ScreenReaderFindsControlsByName PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 3
        COST 1000)
endif()

# The installer under Wine: install, upgrade from an older installer made at test time, render with the
# installed renderer, uninstall (tests/windows/run_installer_wine.sh). It writes the prefix's machine-wide
# folders and registry, which no other test reads.
if(CMAKE_CROSSCOMPILING_EMULATOR AND TARGET suvel_setup)
    add_test(NAME WindowsInstaller.InstallsUpgradesAndUninstalls
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/run_installer_wine.sh
                ${SUVEL_WINE} ${SUVEL_SETUP_FILE} ${PROJECT_VERSION} ${CMAKE_CURRENT_BINARY_DIR}/installer
                ${SUVEL_MAKENSIS} ${SUVEL_SETUP_SCRIPT} ${SUVEL_SETUP_DEFINES})
    # Started early, beside the unit tests: it mostly waits on Wine.
    set_tests_properties(WindowsInstaller.InstallsUpgradesAndUninstalls PROPERTIES TIMEOUT 300 COST 500)
endif()
