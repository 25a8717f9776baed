#!/usr/bin/env bash
# Starts the standalone program on a virtual display, waits for its window, takes a screenshot,
# then asks it to quit (SIGINT is the framework's quit request on Linux) and expects a clean exit.
set -euo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work/home/.config"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"

xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    set -u
    "$0" > "$1/stdout.txt" 2> "$1/stderr.txt" &
    pid=$!
    window=""
    for _ in $(seq 1 150); do
        window=$(xdotool search --name "^Orlavi Suvel$" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || { echo "program exited before showing a window"; exit 1; }
        sleep 0.2
    done
    [ -n "$window" ] || { echo "no window appeared"; kill -9 "$pid"; exit 1; }
    sleep 2
    import -window root "$1/screenshot.png" 2>/dev/null || true
    kill -INT "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then echo "program did not quit"; kill -9 "$pid"; exit 1; fi
    wait "$pid"; status=$?
    [ "$status" -eq 0 ] || { echo "program exited with status $status"; cat "$1/stderr.txt"; exit 1; }
    echo "window $window shown and closed cleanly"
' "$program" "$work"

# The standalone program keeps its state in the framework's settings file when it quits.
find "$HOME/.config" -name "*.settings" | grep -q . || { echo "no settings file written"; exit 1; }
