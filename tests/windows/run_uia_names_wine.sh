#!/usr/bin/env bash
# The Windows standalone program as a screen reader meets it under Wine: the UI Automation client
# starts a copy of the program (beside the test-only dxgi.dll, as run_standalone_wine.sh does),
# lists the window's elements and looks for the names given after the arguments below.
# Usage: run_uia_names_wine.sh <client.exe> <program.exe> <work folder> <test dxgi.dll> <wine> <name>...
set -euo pipefail
client="$1"
program="$2"
work="$3"
vblank="$4"
wine="$5"
shift 5
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || { echo "needs the display and prefix of tools/run-windows-tests.sh"; exit 1; }

rm -rf "$work" && mkdir -p "$work/program"
cp "$program" "$vblank" "$work/program/"
copy="$work/program/$(basename "$program")"

status=0
WINEDLLOVERRIDES="dxgi=n,b" "$wine" "$client" "Z:$copy" "Orlavi Suvel" "$@" > "$work/elements.txt" 2> "$work/stderr.txt" || status=$?
cat "$work/elements.txt"

# The client ends the program it started, but under Wine the program can outlive the client for a
# while with its window still shown (its main thread gone, so it no longer shows in a process list by
# its command line), where the next window test would take it for its own: nothing of this test stays
# behind.
shown() { xdotool search --onlyvisible --name "^Orlavi Suvel$" 2> /dev/null | tail -n 1 || true; }
for _ in $(seq 1 100); do
    pgrep -f -- "$copy" > /dev/null || [ -n "$(shown)" ] || break
    sleep 0.1
done
pkill -9 -f -- "$copy" 2> /dev/null || true
window=$(shown)
if [ -n "$window" ]; then
    owner=$(xdotool getwindowpid "$window" 2> /dev/null || true)
    [ -n "$owner" ] && kill -9 "$owner" 2> /dev/null || true
    for _ in $(seq 1 50); do
        [ -n "$(shown)" ] || break
        sleep 0.1
    done
fi
exit "$status"
