#!/usr/bin/env bash
# Runs the standalone program with --version, on Linux without a display, under a temporary HOME, and
# expects exactly one line, the expected one, status 0, and no window (it ends by itself).
# Usage: run_version.sh <expected line> <program> [wine]
set -euo pipefail
expected="$1"
program="$2"
wine="${3:-}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

status=0
if [ -n "$wine" ]; then
    # Through ctest's start under Wine, which starts it again when Wine's loader gave up before it ran.
    output="$(timeout 60 "$(dirname "$0")/../../cmake/wine-run.sh" "$wine" "$program" --version)" || status=$?
else
    output="$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" \
                  timeout 60 "$program" --version)" || status=$?
fi
output="$(tr -d '\r' <<< "$output")"
[ "$status" -eq 0 ] || { echo "--version ended with status $status: $output"; exit 1; }
[ "$output" = "$expected" ] || { echo "--version printed '$output', not '$expected'"; exit 1; }
echo "$output"
