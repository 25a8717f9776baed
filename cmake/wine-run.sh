#!/usr/bin/env bash
# Starts a Windows test program under Wine for ctest and gtest_discover_tests. Under load, Wine's
# loader now and then exits with status 1 before the program starts and without a word, after a
# few milliseconds or, on a busy machine, more than half a second. A GoogleTest program always
# prints before it runs a test (its listing or its first test's name), so a start that printed
# nothing at all and failed never ran the program, however long it took, and is tried again. A
# program that printed something keeps its status.
# Usage: wine-run.sh <wine> <program.exe> [arguments...]
wine="$1"
shift
out="$(mktemp)"
err="$(mktemp)"
note="$(mktemp)"
trap 'rm -f "$out" "$err" "$note"' EXIT

for attempt in 1 2 3; do
    started=$(date +%s%N)
    status=0
    "$wine" "$@" > "$out" 2> "$err" || status=$?
    elapsed_ms=$((($(date +%s%N) - started) / 1000000))
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
        break
    fi
    echo "Wine exited with status $status after $elapsed_ms ms without a word from the program (start $attempt of 3)" >> "$note"
done

cat "$out"
cat "$err" >&2
cat "$note" >&2
exit "$status"
