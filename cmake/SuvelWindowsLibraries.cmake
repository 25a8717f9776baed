# The Windows build's libraries, for a MinGW-w64 cross build (see MinGW-w64-x86_64.cmake).
#   suvel_system_libraries           what the JUCE modules need: zlib, libpng, libjpeg and libFLAC, linked
#                                    statically
#   SUVEL_PLATFORM_JUCE_DEFINITIONS  the JUCE settings that go with them
#   suvel_platform_libraries         what the program's own code needs besides JUCE (signature checks
#                                    through CNG, command-line arguments in UTF-16)
#   suvel_update_test_libraries      the update tests' HTTPS server and signing: Mbed TLS, built like
#                                    libpng, and Windows' sockets and certificate store
#
# zlib comes from the MinGW-w64 zlib package; libpng, libjpeg-turbo and libFLAC are static builds in
# SUVEL_WINDOWS_LIBRARY_PREFIX (tools/build-windows.sh makes them: Debian's framework package leaves out
# the framework's bundled FLAC code). JUCE reaches HTTPS through WinINet here, so curl is not needed,
# and the program reads no Ogg Vorbis.

set(SUVEL_WINDOWS_LIBRARY_PREFIX "${CMAKE_BINARY_DIR}/windows-libraries" CACHE PATH
    "Prefix holding static libpng, libjpeg, libFLAC and Mbed TLS built for Windows (tools/build-windows.sh keeps them in a cache)")

function(suvel_find_windows_library variable name header)
    find_library(${variable}_LIBRARY NAMES ${name} NO_CACHE
        PATHS "${SUVEL_WINDOWS_LIBRARY_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    find_path(${variable}_INCLUDE_DIR ${header} NO_CACHE
        PATHS "${SUVEL_WINDOWS_LIBRARY_PREFIX}/include" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ${variable}_LIBRARY OR NOT ${variable}_INCLUDE_DIR)
        message(FATAL_ERROR "${name} for Windows not found in ${SUVEL_WINDOWS_LIBRARY_PREFIX} "
                            "(tools/build-windows.sh builds it)")
    endif()
    # Looked up anew at every configure (the prefix names the libraries' versions), so not cached.
    set(${variable}_LIBRARY "${${variable}_LIBRARY}" PARENT_SCOPE)
    set(${variable}_INCLUDE_DIR "${${variable}_INCLUDE_DIR}" PARENT_SCOPE)
endfunction()

suvel_find_windows_library(SUVEL_PNG libpng16.a png.h)
suvel_find_windows_library(SUVEL_JPEG libjpeg.a jpeglib.h)
suvel_find_windows_library(SUVEL_FLAC libFLAC.a FLAC/all.h)
find_library(SUVEL_ZLIB_LIBRARY NAMES libz.a REQUIRED)
find_path(SUVEL_ZLIB_INCLUDE_DIR zlib.h REQUIRED)

add_library(suvel_system_libraries INTERFACE)
target_include_directories(suvel_system_libraries INTERFACE
    ${SUVEL_PNG_INCLUDE_DIR} ${SUVEL_JPEG_INCLUDE_DIR} ${SUVEL_FLAC_INCLUDE_DIR} ${SUVEL_ZLIB_INCLUDE_DIR})
target_link_libraries(suvel_system_libraries INTERFACE
    ${SUVEL_PNG_LIBRARY} ${SUVEL_JPEG_LIBRARY} ${SUVEL_FLAC_LIBRARY} ${SUVEL_ZLIB_LIBRARY})
# The static library's declarations, not a DLL's imports.
target_compile_definitions(suvel_system_libraries INTERFACE FLAC__NO_DLL)
set(SUVEL_PLATFORM_JUCE_DEFINITIONS
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=0)

add_library(suvel_platform_libraries INTERFACE)
target_link_libraries(suvel_platform_libraries INTERFACE bcrypt crypt32 shell32)

find_library(SUVEL_MBEDTLS_LIBRARY NAMES libmbedtls.a NO_CACHE
    PATHS "${SUVEL_WINDOWS_LIBRARY_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_library(SUVEL_MBEDX509_LIBRARY NAMES libmbedx509.a NO_CACHE
    PATHS "${SUVEL_WINDOWS_LIBRARY_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_library(SUVEL_MBEDCRYPTO_LIBRARY NAMES libmbedcrypto.a NO_CACHE
    PATHS "${SUVEL_WINDOWS_LIBRARY_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
add_library(suvel_update_test_libraries INTERFACE)
target_include_directories(suvel_update_test_libraries INTERFACE "${SUVEL_WINDOWS_LIBRARY_PREFIX}/include")
target_link_libraries(suvel_update_test_libraries INTERFACE
    ${SUVEL_MBEDTLS_LIBRARY} ${SUVEL_MBEDX509_LIBRARY} ${SUVEL_MBEDCRYPTO_LIBRARY} ws2_32 bcrypt crypt32)

# GoogleTest, built with the cross compiler from the sources Debian's googletest package ships.
if(SUVEL_BUILD_TESTS)
    set(SUVEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${SUVEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# Test programs built here run under Wine, which shows the build machine's root as drive Z:, and are
# listed when ctest runs rather than while building, so a build needs no Wine.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_HOST_WIN32)
    set(SUVEL_TEST_PATH_PREFIX "Z:")
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
