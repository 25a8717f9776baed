#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on Debian 12. Run it as root
# (a bare Debian has no sudo) or as a user who may use sudo: it then asks sudo for root itself.
set -euo pipefail

if [[ "$(id -u)" -ne 0 ]]; then
    if ! command -v sudo > /dev/null; then
        echo "$0: needs root to install packages; run it as root (there is no sudo here)" >&2
        exit 1
    fi
    exec sudo -- "$(readlink -f "$0")" "$@"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build ccache mold pkg-config git python3 \
    juce-modules-source \
    libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev libssl-dev \
    libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev libxext-dev \
    libxinerama-dev libxrandr-dev libxrender-dev libgl-dev \
    libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev \
    libgtest-dev libgmock-dev libbenchmark-dev guitarix-lv2 \
    lv2-dev lilv-utils sordi ardour \
    clang libclang-rt-14-dev ca-certificates openssl \
    xvfb xauth xdotool imagemagick \
    lintian appstream
