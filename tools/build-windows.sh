#!/usr/bin/env bash
# Cross-builds the Windows x64 deliverables and test programs on Debian 12 with MinGW-w64 into
# build-windows/. Installs the cross compilers and Wine when they are missing (asking sudo for root
# when not run as root).
# SUVEL_JOBS sets the build's parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build-windows"
jobs="${SUVEL_JOBS:-$(nproc)}"
toolchain="$root/cmake/MinGW-w64-x86_64.cmake"
source "$root/tools/step-times.sh"

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
          wine wine64 fonts-dejavu-core dpkg-dev cmake ninja-build ccache juce-modules-source openssl
          xvfb xauth xdotool imagemagick nsis python3)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    # As root the packages are installed directly (a bare Debian has no sudo); any other user is asked
    # for root by sudo, for the installation only.
    as_root=()
    [ "$(id -u)" = 0 ] || as_root=(sudo --)
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# libpng, libjpeg-turbo and libFLAC for the deliverables, and Mbed TLS for the update tests' HTTPS server:
# Debian ships them for MinGW-w64 only as sources, so they are built here, statically, from Debian's own
# source packages. apt runs on a private state and source list, so the machine's apt configuration is
# left as it was. A build is kept next to the compiler cache under the names of the source packages it
# came from, so that a machine builds each version once (SUVEL_WINDOWS_LIBRARY_CACHE moves the cache).
cache="${SUVEL_WINDOWS_LIBRARY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orlavi-suvel/windows-libraries}"
work="$build/windows-libraries-src"
apt="$work/apt"
apt_options=(-o "Dir::State=$apt" -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
             -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
             -o "Dir::Etc::Preferences=$apt/preferences" -o "Dir::Etc::PreferencesParts=$apt/preferences.d"
             -o "APT::Sandbox::User=root" -qq)
windows_library_sources=(libpng1.6 libjpeg-turbo flac mbedtls)

prepare_private_apt() {
    rm -rf "$work" && mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$apt/preferences.d"
    touch "$apt/sources.list"
    [ -f /etc/apt/sources.list ] && sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt/sources.list"
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] && sed 's/^Types: deb$/Types: deb-src/' "$list" > "$apt/sources.list.d/$(basename "$list")"
    done
    apt-get "${apt_options[@]}" update
}

# The source packages the libraries would be built from now, one .dsc name a line.
newest_windows_library_sources() {
    for package in "${windows_library_sources[@]}"; do
        apt-get "${apt_options[@]}" source --print-uris "$package" | awk '$2 ~ /\.dsc$/ { print $2; exit }'
    done
}

build_windows_libraries() {
    local libraries="$1"
    rm -rf "$libraries"
    (
        cd "$work"
        # The newest source first; the release's own when a mirror lacks an update's files.
        for package in "${windows_library_sources[@]}"; do
            apt-get "${apt_options[@]}" source "$package" || apt-get "${apt_options[@]}" source "$package/bookworm"
        done
    ) > "$work/source.log" 2>&1 || { cat "$work/source.log"; exit 1; }

    local cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
                 -DCMAKE_INSTALL_PREFIX="$libraries" -DCMAKE_C_COMPILER_LAUNCHER=ccache)

    cmake -S "$work"/libjpeg-turbo-*/ -B "$work/jpeg" "${cross[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF > "$work/jpeg.log"
    cmake --build "$work/jpeg" -j"$jobs" --target install >> "$work/jpeg.log"
    # JUCE compiles against the library's internal header too.
    cp "$work"/libjpeg-turbo-*/jpegint.h "$libraries/include/"
    # Windows' rpcndr.h also defines boolean (the same unsigned char): JUCE includes this header inside
    # a namespace of its own after windows.h, and needs the type declared there whatever came first.
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* boolean is declared whether or not rpcndr.h came first */|' \
        "$libraries/include/jconfig.h"
    grep -q "^typedef unsigned char boolean;" "$libraries/include/jconfig.h"

    cmake -S "$work"/libpng1.6-*/ -B "$work/png" "${cross[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=ON > "$work/png.log"
    cmake --build "$work/png" -j"$jobs" --target install >> "$work/png.log"

    # The decoder and encoder library only, without Ogg; the stack protector would need MinGW's libssp.
    cmake -S "$work"/flac-*/ -B "$work/flac" "${cross[@]}" -DBUILD_SHARED_LIBS=OFF -DBUILD_CXXLIBS=OFF \
        -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
        -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF > "$work/flac.log"
    cmake --build "$work/flac" -j"$jobs" --target install >> "$work/flac.log"

    cmake -S "$work"/mbedtls-*/ -B "$work/mbedtls" "${cross[@]}" -DENABLE_PROGRAMS=OFF -DENABLE_TESTING=OFF \
        -DUSE_STATIC_MBEDTLS_LIBRARY=ON -DUSE_SHARED_MBEDTLS_LIBRARY=OFF > "$work/mbedtls.log"
    cmake --build "$work/mbedtls" -j"$jobs" --target install >> "$work/mbedtls.log"

    ls "$work"/*.dsc | xargs -n1 basename > "$libraries/sources.txt"
}

step_begin "Windows libraries"
prepare_private_apt
sources="$(newest_windows_library_sources)"
[ "$(echo "$sources" | grep -c '\.dsc$')" = "${#windows_library_sources[@]}" ] \
    || { echo "could not find the source packages of ${windows_library_sources[*]}: $sources" >&2; exit 1; }
libraries="$cache/$(echo "$sources" | sed 's/\.dsc$//' | paste -sd+)"
if grep -qs mbedtls "$libraries/sources.txt" && grep -qs flac "$libraries/sources.txt"; then
    echo "Windows libraries from the cache: $libraries"
else
    # Built beside the cache and moved into place whole, so that an interrupted build is never taken.
    mkdir -p "$cache"
    partial="$(mktemp -d "$cache/partial.XXXXXX")"
    trap 'rm -rf "$partial"' EXIT
    build_windows_libraries "$partial/prefix"
    rm -rf "$libraries"
    mv "$partial/prefix" "$libraries"
fi
rm -rf "$work"
step_end

step_begin "Windows build"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DSUVEL_WINDOWS_LIBRARY_PREFIX="$libraries" -DSUVEL_BUILD_BENCHMARKS=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# The installer too: its test installs it under Wine.
cmake --build "$build" -j"$jobs" --target all suvel_setup
step_end
