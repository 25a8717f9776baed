#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on Debian 12 (run as root or with sudo).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build ccache pkg-config git python3 \
    juce-modules-source \
    libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev libssl-dev \
    libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev libxext-dev \
    libxinerama-dev libxrandr-dev libxrender-dev libgl-dev \
    libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev \
    libgtest-dev libgmock-dev libbenchmark-dev guitarix-lv2 \
    clang libclang-rt-14-dev ca-certificates openssl \
    xvfb xauth xdotool imagemagick
