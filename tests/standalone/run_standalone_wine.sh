#!/usr/bin/env bash
# The Windows standalone program under Wine: starts it on the display and in the prefix that
# tools/run-windows-tests.sh prepared, waits for its window, checks that the window lies on the screen
# and has been painted after start-up (the amplifier artwork fills its middle), takes a screenshot,
# closes the window as a user would (Alt+F4) and expects a clean exit that wrote the settings file.
# Usage: run_standalone_wine.sh <program.exe> <work folder> <test dxgi.dll> <wine>
set -euo pipefail
program="$1"
work="$2"
vblank="$3"
wine="$4"
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || { echo "needs the display and prefix of tools/run-windows-tests.sh"; exit 1; }

# A copy of the program beside the test-only dxgi.dll, so the library never lies beside a deliverable.
rm -rf "$work" && mkdir -p "$work/program"
cp "$program" "$vblank" "$work/program/"
copy="$work/program/$(basename "$program")"
settings=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"Orlavi Suvel"/"Orlavi Suvel.settings")
rm -f "${settings[@]}"

# A window of the same name left by an earlier test would be taken for this one's.
for _ in $(seq 1 100); do
    [ -z "$(xdotool search --onlyvisible --name "^Orlavi Suvel$" 2> /dev/null || true)" ] && break
    sleep 0.2
done
[ -z "$(xdotool search --onlyvisible --name "^Orlavi Suvel$" 2> /dev/null || true)" ] \
    || { echo "a window named Orlavi Suvel was already on the display before the program started"; exit 1; }

WINEDLLOVERRIDES="dxgi=n,b" "$wine" "$copy" > "$work/stdout.txt" 2> "$work/stderr.txt" &
pid=$!
finish() { kill -0 "$pid" 2> /dev/null && kill -9 "$pid"; wait "$pid" 2> /dev/null || true; }
fail() { echo "$1"; finish; exit 1; }

window=""
for _ in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --name "^Orlavi Suvel$" 2> /dev/null | tail -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2> /dev/null || fail "program exited before showing a window"
    sleep 0.2
done
[ -n "$window" ] || fail "no window appeared"
sleep 3
# Wine may have replaced the X window meanwhile; take the one shown now.
window=$(xdotool search --onlyvisible --name "^Orlavi Suvel$" 2> /dev/null | tail -n 1 || true)
[ -n "$window" ] || fail "the window went away"

eval "$(xdotool getwindowgeometry --shell "$window")"
read -r screenWidth screenHeight < <(xdotool getdisplaygeometry)
echo "window $window at ${X},${Y}, ${WIDTH}x${HEIGHT} on a ${screenWidth}x${screenHeight} screen"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screenWidth" ] && [ $((Y + HEIGHT)) -le "$screenHeight" ] \
    || fail "the window lies off the screen"

import -window root "$work/screenshot.png"
# The first frame is painted before the artwork is ready; only repaints bring the dark amplifier.
middle=$(convert "$work/screenshot.png" -crop "$((WIDTH / 4))x$((HEIGHT / 10))+$((X + WIDTH * 3 / 8))+$((Y + HEIGHT * 9 / 20))" \
             -colorspace Gray -format "%[fx:mean]" info:)
echo "brightness of the window's middle: $middle"
awk -v m="$middle" 'BEGIN { exit !(m < 0.5) }' || fail "the window was not repainted after start-up"

# On a loaded machine the key can reach the window before it takes the focus: while the window is
# still there, it is asked again every few seconds.
for tick in $(seq 0 299); do
    kill -0 "$pid" 2> /dev/null || break
    if [ $((tick % 40)) -eq 0 ]; then
        shown=$(xdotool search --onlyvisible --name "^Orlavi Suvel$" 2> /dev/null | tail -n 1 || true)
        if [ -n "$shown" ]; then
            xdotool windowfocus --sync "$shown" 2> /dev/null || true
            xdotool key alt+F4
        fi
    fi
    sleep 0.1
done
kill -0 "$pid" 2> /dev/null && fail "program did not quit"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "program exited with status $status"; cat "$work/stderr.txt"; exit 1; }

# The standalone program keeps its state in the framework's settings file when it quits.
compgen -G "$WINEPREFIX/drive_c/users/*/AppData/Roaming/Orlavi Suvel/Orlavi Suvel.settings" > /dev/null \
    || { echo "no settings file written"; exit 1; }
echo "window shown, painted and closed cleanly"
