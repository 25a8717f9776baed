#!/usr/bin/env bash
# Builds everything (both deliverables, the tests and the benchmarks) and runs every test; then builds
# everything once more with CMake's default generator.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
jobs="$(nproc)"

cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build-tests -j"$jobs"

# The state-restore, preset-import, impulse response and capture readers under libFuzzer, for a
# bounded time each.
SUVEL_FUZZ_JOBS="$jobs" SUVEL_FUZZ_SECONDS="${SUVEL_FUZZ_SECONDS:-60}" tests/fuzz/run.sh

(cd build-tests && ctest --output-on-failure -j"$jobs")

# The plain build a developer types first, `cmake -S . -B build && cmake --build build`, with CMake's
# default generator (Unix Makefiles): built once too, so it stays green beside the Ninja build.
cmake -S . -B build-default -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build-default -j"$jobs"
