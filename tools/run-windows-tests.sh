#!/usr/bin/env bash
# Builds the Windows x64 deliverables and test programs (tools/build-windows.sh) and runs every test
# under Wine, in a fresh Wine prefix on a virtual display. SUVEL_JOBS sets the parallel jobs.
set -euo pipefail

# Everything runs in a mount namespace of its own where the system allows one (as root), so that the
# small disk lent to the full-disk tests below is seen by nothing else and goes when they end.
if [ -z "${SUVEL_PRIVATE_MOUNTS:-}" ] && [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2> /dev/null; then
    exec env SUVEL_PRIVATE_MOUNTS=1 unshare --mount --propagation private "$(readlink -f "$0")" "$@"
fi

cd "$(dirname "$0")/.."
root="$PWD"
jobs="${SUVEL_JOBS:-$(nproc)}"
source tools/step-times.sh

tools/build-windows.sh
step_begin "Wine prefix"

# A fresh prefix per run: the tests never meet a library, settings or registry of an earlier run.
export WINEPREFIX="$root/build-windows/wine-prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=
rm -rf "$WINEPREFIX"
log="$root/build-windows/wine.log"
: > "$log"

# Windows lets only administrators make a disk, and Wine has none of its own: the full-disk tests get
# a 2 MB tmpfs, seen by Wine on drive Z:. Without one they are skipped, saying why.
small_disk="$root/build-windows/small-disk"
unset SUVEL_SMALL_DISK
if [ -n "${SUVEL_PRIVATE_MOUNTS:-}" ] && mkdir -p "$small_disk" \
    && mount -t tmpfs -o size=2m,nosuid,nodev suvel-small-disk "$small_disk" >> "$log" 2>&1; then
    export SUVEL_SMALL_DISK="Z:$small_disk"
fi

# The display comes first: a prefix made without one keeps a 1024x768 desktop and opens windows
# off-screen.
display=""
for number in $(seq 90 140); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] || { display="$number"; break; }
done
[ -n "$display" ] || { echo "no free display number"; exit 1; }
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >> "$log" 2>&1 &
xvfb=$!
cleanup() {
    wineserver -k > /dev/null 2>&1 || true
    kill "$xvfb" 2> /dev/null || true
    wait "$xvfb" 2> /dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 1 50); do
    xdotool getdisplaygeometry > /dev/null 2>&1 && break
    sleep 0.1
done

# Wine's server, made persistent, and its background services start here, outside ctest, so they never
# hold its output open.
mkdir -p "$WINEPREFIX"
wineserver -p >> "$log" 2>&1
wine wineboot --init >> "$log" 2>&1
# Windows' fonts are not in Wine: the faces the editor names are drawn with the build machine's
# DejaVu fonts, which hold every glyph the editor uses. Without a window manager on the display,
# Wine would wait two seconds for each window it hides, unless it manages the windows itself.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Segoe UI" /d "DejaVu Sans" /f >> "$log" 2>&1
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Georgia" /d "DejaVu Serif" /f >> "$log" 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >> "$log" 2>&1
wine cmd /c exit >> "$log" 2>&1
step_end

step_begin "Windows tests"
(cd build-windows && ctest --output-on-failure -j"$jobs")
step_end
