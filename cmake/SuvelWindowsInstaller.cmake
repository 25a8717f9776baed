# The Windows installer, packages/Suvel-<version>-Setup.exe, made by NSIS from the built VST3 bundle,
# standalone program and suvel-render (installer/SuvelSetup.nsi): the target suvel_setup.
#   SUVEL_MAKENSIS            the makensis program (Debian's nsis package; tools/build-windows.sh installs it)
#   SUVEL_SETUP_FILE          the installer the target makes
#   SUVEL_SETUP_SCRIPT        the NSIS script
#   SUVEL_SETUP_DEFINES       the script's defines but VERSION and OUTPUT, for a test's own installers

find_program(SUVEL_MAKENSIS makensis)
set(SUVEL_SETUP_SCRIPT ${PROJECT_SOURCE_DIR}/installer/SuvelSetup.nsi)
set(SUVEL_SETUP_FILE ${PROJECT_BINARY_DIR}/packages/Suvel-${PROJECT_VERSION}-Setup.exe)
# The bundle is the folder three levels above the plug-in's binary (<name>.vst3/Contents/x86_64-win/).
set(SUVEL_SETUP_DEFINES
    "-DSTANDALONE=$<TARGET_FILE:OrlaviSuvel_Standalone>"
    "-DRENDER=$<TARGET_FILE:suvel-render>"
    "-DVST3_BUNDLE=$<TARGET_FILE_DIR:OrlaviSuvel_VST3>/../..")

if(SUVEL_MAKENSIS)
    add_custom_command(
        OUTPUT ${SUVEL_SETUP_FILE}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packages
        COMMAND ${SUVEL_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} ${SUVEL_SETUP_DEFINES}
                "-DOUTPUT=${SUVEL_SETUP_FILE}" ${SUVEL_SETUP_SCRIPT}
        DEPENDS ${SUVEL_SETUP_SCRIPT} OrlaviSuvel_Standalone OrlaviSuvel_VST3 suvel-render
        COMMENT "Making the Windows installer Suvel-${PROJECT_VERSION}-Setup.exe"
        VERBATIM)
    add_custom_target(suvel_setup DEPENDS ${SUVEL_SETUP_FILE})
else()
    message(STATUS "makensis not found: no Windows installer (suvel_setup); tools/build-windows.sh installs it")
endif()
