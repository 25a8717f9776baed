#!/usr/bin/env bash
# Starts a Windows test program under Wine for ctest and gtest_discover_tests. Under load, Wine's
# loader now and then exits with status 1 within milliseconds, before the program starts and without
# a word; such a start is tried again. A program that ran (it printed something or took its time)
# keeps its status.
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
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$elapsed_ms" -ge 100 ]; then
        break
    fi
    echo "Wine exited with status $status after $elapsed_ms ms before the program started; starting it again" >> "$note"
done

cat "$out"
cat "$err" >&2
cat "$note" >&2
exit "$status"
