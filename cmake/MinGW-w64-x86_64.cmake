# Cross-builds the Windows x64 deliverables and tests on Debian with MinGW-w64, and runs the test
# programs through Wine. Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake ...

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

# The posix thread model: std::thread and std::mutex need it.
set(SUVEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SUVEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SUVEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SUVEL_MINGW_PREFIX}-windres)
set(CMAKE_AR ${SUVEL_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${SUVEL_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

# The compiler's own runtime is linked in, so the programs import nothing but Windows system libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# Libraries and headers come from the target's root (and from prefixes the build adds) only.
set(CMAKE_FIND_ROOT_PATH /usr/${SUVEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's JUCE package is found by its folder; its build-machine helper (juceaide) is then named by a
# fixed path, which the target-root-only search above would otherwise hide.
if(NOT DEFINED JUCE_DIR AND EXISTS /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5)
    set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")
endif()

# ctest and gtest_discover_tests start the test programs through Wine, by a script that tries again
# when Wine's loader gives up before the program starts.
find_program(SUVEL_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(SUVEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${SUVEL_WINE})
endif()
