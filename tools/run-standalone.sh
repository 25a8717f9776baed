#!/usr/bin/env bash
# Builds the deliverables (the standalone program, the VST3, the LV2 and suvel-render) and starts the
# standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUVEL_BUILD_TESTS=OFF -DSUVEL_BUILD_BENCHMARKS=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build -j"$(nproc)" --target OrlaviSuvel_Standalone OrlaviSuvel_VST3 OrlaviSuvel_LV2 suvel-render
exec "build/OrlaviSuvel_artefacts/Release/Standalone/Orlavi Suvel"
