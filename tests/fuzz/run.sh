#!/usr/bin/env bash
# Builds the fuzz targets (host state restore, preset import, impulse response reader, capture reader)
# with clang and libFuzzer in a build folder of their own, runs the host state tests and the impulse
# response and capture reader tests (their tables of hostile input among them) under AddressSanitizer,
# then runs each target for a bounded time on a scratch copy of its checked-in seed corpus, with its
# dictionary (<target>.dict) where it has one, several targets at once. Fails on a crash, leak or
# time-out (the reproducer lands in <build>/fuzz-artifacts; keep it in the seeds as regression_*).
#
#   SUVEL_FUZZ_SECONDS    longest run time of the state and import targets each (default 60); the impulse
#                         response and capture targets get half of it each, so the four one after
#                         the other take at most three times it
#   SUVEL_FUZZ_SEED       libFuzzer seed (default 1): with a fixed seed every run explores the same
#                         inputs, so a run that passed here passes in CI too
#   SUVEL_FUZZ_STATE_RUNS / SUVEL_FUZZ_IMPORT_RUNS / SUVEL_FUZZ_IMPULSE_RUNS / SUVEL_FUZZ_CAPTURE_RUNS
#                         inputs per target (defaults 150000 / 6000 / 100000 / 4000)
#   SUVEL_FUZZ_BUILD_DIR  build folder (default <repo>/build-fuzz)
#   SUVEL_FUZZ_JOBS       build parallelism, and how many targets run at once (default 4)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${SUVEL_FUZZ_BUILD_DIR:-$repo/build-fuzz}"
seconds="${SUVEL_FUZZ_SECONDS:-60}"
jobs="${SUVEL_FUZZ_JOBS:-4}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Line tables are all that a sanitizer's stack trace needs, and a fifth cheaper to build than full
# debug information.
optimise="-O2 -gline-tables-only -DNDEBUG"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimise" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimise" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DSUVEL_BUILD_FUZZERS=ON -DSUVEL_BUILD_TESTS=OFF -DSUVEL_BUILD_BENCHMARKS=OFF "${launcher[@]}"
cmake --build "$build" -j"$jobs" --target suvel_fuzz_state suvel_fuzz_import suvel_fuzz_impulse \
      suvel_fuzz_capture suvel_fuzz_state_table suvel_fuzz_reader_tables

# The targets write only into temporary folders; keep even those away from the real home.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME" "$build/fuzz-artifacts"

# The table of hostile state blocks (and the other state tests) under AddressSanitizer.
echo "== state tests under AddressSanitizer"
"$build/suvel_fuzz_state_table" --gtest_brief=1
echo "== impulse response and capture reader tests under AddressSanitizer"
"$build/suvel_fuzz_reader_tables" --gtest_brief=1

seed="${SUVEL_FUZZ_SEED:-1}"
declare -A runs=([state]="${SUVEL_FUZZ_STATE_RUNS:-150000}" [import]="${SUVEL_FUZZ_IMPORT_RUNS:-6000}"
                 [impulse]="${SUVEL_FUZZ_IMPULSE_RUNS:-100000}" [capture]="${SUVEL_FUZZ_CAPTURE_RUNS:-4000}")
declare -A limit=([state]="$seconds" [import]="$seconds"
                  [impulse]="$(( (seconds + 1) / 2 ))" [capture]="$(( (seconds + 1) / 2 ))")

# The targets run side by side, up to the build's parallelism; each one's output is shown when it ends.
mkdir -p "$build/fuzz-logs"
fuzz() # target
{
    local target="$1" corpus="$scratch/corpus-$1" dictionary=()
    mkdir -p "$corpus"
    if [[ -f "$here/$target.dict" ]]; then
        dictionary=(-dict="$here/$target.dict")
    fi
    echo "== fuzzing $target: ${runs[$target]} inputs, seed $seed, at most ${limit[$target]}s"
    "$build/suvel_fuzz_$target" "$corpus" "$here/${target}_seeds" "${dictionary[@]}" \
        -seed="$seed" -runs="${runs[$target]}" \
        -max_total_time="${limit[$target]}" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$target-" 2>&1
}
declare -A running=()
failed=()
finish_one()
{
    local pid status=0
    wait -n -p pid "${!running[@]}" || status=$?
    cat "$build/fuzz-logs/${running[$pid]}.log"
    [[ "$status" -eq 0 ]] || failed+=("${running[$pid]} (status $status)")
    unset "running[$pid]"
}
for target in state import impulse capture; do
    (( ${#running[@]} < jobs )) || finish_one
    fuzz "$target" > "$build/fuzz-logs/$target.log" &
    running[$!]="$target"
done
while (( ${#running[@]} > 0 )); do
    finish_one
done
if (( ${#failed[@]} > 0 )); then
    echo "fuzzing failed: ${failed[*]}"
    exit 1
fi

echo "fuzzing finished without a crash"
