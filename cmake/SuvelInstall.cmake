# What `cmake --install` puts where on Linux, for the Debian package (--prefix /usr) and for people
# who build from source (--prefix ~/.local), and the package itself (target suvel_deb, see
# cmake/SuvelDebPackage.cmake).
include(GNUInstallDirs)

# Plug-in hosts look in <prefix>/lib/vst3 and <prefix>/lib/lv2, never in a multiarch library folder.
set(SUVEL_INSTALL_VST3_DIR "lib/vst3" CACHE STRING "Where the VST3 bundle is installed (relative: under the prefix)")
set(SUVEL_INSTALL_LV2_DIR "lib/lv2" CACHE STRING "Where the LV2 bundle is installed (relative: under the prefix)")

set(SUVEL_ARTEFACTS "${PROJECT_BINARY_DIR}/OrlaviSuvel_artefacts/$<CONFIG>")
set(SUVEL_PACKAGING "${PROJECT_SOURCE_DIR}/packaging/linux")
set(SUVEL_APPSTREAM_ID "invalid.orlavi.suvel")

install(DIRECTORY "${SUVEL_ARTEFACTS}/VST3/Orlavi Suvel.vst3" DESTINATION "${SUVEL_INSTALL_VST3_DIR}"
    USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${SUVEL_ARTEFACTS}/LV2/Orlavi Suvel.lv2" DESTINATION "${SUVEL_INSTALL_LV2_DIR}"
    USE_SOURCE_PERMISSIONS)
# The framework names the program after the product; a command is named in lower case, without spaces.
install(PROGRAMS "$<TARGET_FILE:OrlaviSuvel_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME orlavi-suvel)
install(TARGETS suvel-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${SUVEL_MAN_PAGE}" "${SUVEL_PACKAGING}/orlavi-suvel.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${SUVEL_PACKAGING}/orlavi-suvel.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${SUVEL_PACKAGING}/${SUVEL_APPSTREAM_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size 16 24 32 48 64 128 256)
    install(FILES "${SUVEL_PACKAGING}/icons/${size}.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME orlavi-suvel.png)
endforeach()
install(FILES "${SUVEL_PACKAGING}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/orlavi-suvel")

# ---------------------------------------------------------------------------
# The Debian package, made from what the rules above install under /usr. Made again only when
# something it holds changed: the update tests serve it while other tests run, and a package made
# anew under them would change its bytes (its changelog is dated).
set(SUVEL_DEB "${PROJECT_BINARY_DIR}/packages/orlavi-suvel_${PROJECT_VERSION}_amd64.deb")
file(GLOB_RECURSE SUVEL_PACKAGING_FILES CONFIGURE_DEPENDS "${SUVEL_PACKAGING}/*")
add_custom_command(OUTPUT "${SUVEL_DEB}"
    COMMAND ${CMAKE_COMMAND}
        "-DBUILD_DIR=${PROJECT_BINARY_DIR}"
        "-DCONFIG=$<CONFIG>"
        "-DVERSION=${PROJECT_VERSION}"
        "-DPACKAGING_DIR=${SUVEL_PACKAGING}"
        "-DOUTPUT=${SUVEL_DEB}"
        -P "${PROJECT_SOURCE_DIR}/cmake/SuvelDebPackage.cmake"
    DEPENDS OrlaviSuvel_VST3 OrlaviSuvel_LV2 OrlaviSuvel_Standalone suvel-render suvel_man_page "${SUVEL_MAN_PAGE}"
        "$<TARGET_FILE:OrlaviSuvel_VST3>" "$<TARGET_FILE:OrlaviSuvel_LV2>" "$<TARGET_FILE:OrlaviSuvel_Standalone>"
        "$<TARGET_FILE:suvel-render>" ${SUVEL_PACKAGING_FILES}
        "${PROJECT_SOURCE_DIR}/cmake/SuvelDebPackage.cmake" "${PROJECT_SOURCE_DIR}/cmake/SuvelInstall.cmake"
    COMMENT "Making packages/orlavi-suvel_${PROJECT_VERSION}_amd64.deb"
    VERBATIM)
add_custom_target(suvel_deb DEPENDS "${SUVEL_DEB}")
