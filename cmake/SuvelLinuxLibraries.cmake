# The Linux build's system libraries, from pkg-config, OpenSSL and glibc.
#   suvel_system_libraries           what the JUCE modules need (codecs, fonts, ALSA, HTTPS through curl)
#   SUVEL_PLATFORM_JUCE_DEFINITIONS  the JUCE settings that go with them
#   suvel_platform_libraries         what the program's own code needs besides JUCE (signature checks,
#                                    vector maths)
#   suvel_update_test_libraries      the update tests' HTTPS server and signing

# The program reads and writes no Ogg Vorbis: the framework's support and its libraries stay out, and
# no deliverable loads them at its start.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SUVEL_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    libcurl libpng libjpeg flac zlib freetype2 fontconfig alsa)
find_package(OpenSSL REQUIRED)

add_library(suvel_system_libraries INTERFACE)
target_link_libraries(suvel_system_libraries INTERFACE PkgConfig::SUVEL_SYSTEM_LIBS)
set(SUVEL_PLATFORM_JUCE_DEFINITIONS
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=0)

add_library(suvel_platform_libraries INTERFACE)
target_link_libraries(suvel_platform_libraries INTERFACE OpenSSL::Crypto)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    # glibc's vector maths library, behind engine/dsp/VectorMaths (elsewhere its scalar fallback runs).
    target_link_libraries(suvel_platform_libraries INTERFACE mvec)
endif()

add_library(suvel_update_test_libraries INTERFACE)
target_link_libraries(suvel_update_test_libraries INTERFACE OpenSSL::SSL OpenSSL::Crypto)
