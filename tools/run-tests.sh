#!/usr/bin/env bash
# Builds everything (the deliverables, the tests and the benchmarks) and runs every test.
#
# The test build is the plain build a developer types first, `cmake -S . -B build && cmake --build
# build`: CMake's default generator (Unix Makefiles) and default build type (Release), with ccache,
# into build-tests/. So the build the tests run on is also the check that the plain build stays green.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/step-times.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
jobs="$(nproc)"

# A folder configured by an earlier version of this script with another generator is made anew.
if grep -qs "^CMAKE_GENERATOR:INTERNAL=Ninja" build-tests/CMakeCache.txt; then
    echo "build-tests/ was configured for Ninja: configuring it anew with the default generator"
    rm -rf build-tests
fi

step_begin "Linux build"
cmake -S . -B build-tests -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build-tests -j"$jobs"
step_end

# The state-restore, preset-import, impulse response and capture readers under libFuzzer, for a
# bounded time each, beside the Linux tests: the Ardour tests leave much of the machine idle while the
# host opens and closes its sessions (about a third of two cores busy), which the fuzz build fills.
# The fuzz output is shown when both are done.
step_begin "Linux tests and fuzzing, side by side"
fuzz_log="$(mktemp)"
trap 'rm -f "$fuzz_log"' EXIT
SUVEL_FUZZ_JOBS="$jobs" SUVEL_FUZZ_SECONDS="${SUVEL_FUZZ_SECONDS:-60}" tests/fuzz/run.sh > "$fuzz_log" 2>&1 &
fuzz=$!
tests_status=0
(cd build-tests && ctest --output-on-failure -j"$jobs") || tests_status=$?
fuzz_status=0
wait "$fuzz" || fuzz_status=$?
echo "== fuzz build and run"
cat "$fuzz_log"
step_end
if [[ "$fuzz_status" -ne 0 ]]; then
    echo "the fuzz build or run failed (status $fuzz_status)"
fi
[[ "$tests_status" -eq 0 && "$fuzz_status" -eq 0 ]]
