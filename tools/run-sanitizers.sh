#!/usr/bin/env bash
# Runs the tests under the compiler's sanitizers, each build in a folder of its own:
#   1. AddressSanitizer + UndefinedBehaviorSanitizer (build-asan): every test, through ctest;
#   2. ThreadSanitizer (build-tsan): the test programs whose code runs threads of its own (the
#      unit tests and the end-to-end update tests).
# A report (a leak included) fails the test that caused it; the script ends non-zero when any test
# failed. Reports from third-party code that are known and harmless are suppressed by the files in
# tools/sanitizers/, each entry with its reason. Not part of CI, for its time. Run it after changing
# code that shares memory or threads.
#
#   SUVEL_SANITIZER_JOBS  build and test parallelism (default: all cores)
#   SUVEL_SANITIZERS      which runs, "address thread" by default
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
export CCACHE_BASEDIR="$repo" CCACHE_NOHASHDIR=1
jobs="${SUVEL_SANITIZER_JOBS:-$(nproc)}"

configure_and_build() {
    local folder="$1" flags="$2"
    shift 2
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUVEL_BUILD_BENCHMARKS=OFF \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags"
    cmake --build "$folder" -j"$jobs" "$@"
}

failed=0

for sanitizer in ${SUVEL_SANITIZERS:-address thread}; do
    started=$SECONDS

    case "$sanitizer" in
        address)
            echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every test"
            # Undefined behaviour stays recoverable, so that its suppressions apply; halt_on_error
            # still ends a test at the first report that is not suppressed.
            configure_and_build build-asan "-fsanitize=address,undefined -fno-omit-frame-pointer"
            export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
            export LSAN_OPTIONS="suppressions=$repo/tools/sanitizers/lsan.supp:print_suppressions=0"
            export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$repo/tools/sanitizers/ubsan.supp"
            # Ardour is not instrumented, and a process whose first library is not the sanitizer's
            # runtime cannot load the instrumented plug-in; the Ardour test runs in the ordinary build.
            echo "-- left out: ArdourHost (Ardour cannot load a plug-in built with AddressSanitizer)"
            (cd build-asan && ctest --output-on-failure -j"$jobs" -E '^ArdourHost\.') || failed=1
            unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
            ;;

        thread)
            echo "== ThreadSanitizer: the test programs with threads"
            configure_and_build build-tsan "-fsanitize=thread -fno-omit-frame-pointer" \
                --target suvel_tests suvel_startup_probe suvel_update_tests
            export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$repo/tools/sanitizers/tsan.supp"
            for program in suvel_tests suvel_update_tests; do
                echo "-- $program"
                "build-tsan/tests/$program" --gtest_brief=1 || failed=1
            done
            unset TSAN_OPTIONS
            ;;

        *)
            echo "unknown sanitizer: $sanitizer" >&2
            exit 2
            ;;
    esac

    echo "== $sanitizer run took $((SECONDS - started)) s"
done

if [[ "$failed" -ne 0 ]]; then
    echo "sanitizer runs found problems" >&2
    exit 1
fi

echo "sanitizer runs clean"
