#!/usr/bin/env bash
# The Windows installer under Wine, in the prefix that tools/run-windows-tests.sh prepared: installs an
# older installer made here from the same files, checks where each file landed and the uninstall entry,
# upgrades with the build's installer and finds a single entry of the new version, renders a short file
# with the installed suvel-render, then uninstalls silently and finds every installed file and the entry
# gone and the user's library and settings folders kept.
# Usage: run_installer_wine.sh <wine> <Setup.exe> <version> <work folder> <makensis> <SuvelSetup.nsi>
#                              [makensis defines of the build's installer...]
set -euo pipefail
wine="$1"
setup="$2"
version="$3"
work="$4"
makensis="$5"
script="$6"
shift 6
[ -n "${WINEPREFIX:-}" ] || { echo "needs the prefix of tools/run-windows-tests.sh"; exit 1; }
older="0.0.1"
[ "$version" != "$older" ] || { echo "the build's version must be newer than $older"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAILED: $1"; exit 1; }
# Each program under Wine through the same start as ctest's, which starts it again when Wine's loader
# gave up before it ran.
wineRun="$(cd "$(dirname "$0")/../../cmake" && pwd)/wine-run.sh"
runWine() { "$wineRun" "$wine" "$@"; }

# The same files under an older version number, stored without compression, which would take a minute.
"$makensis" -V1 -DUNCOMPRESSED -DVERSION="$older" "$@" -DOUTPUT="$work/Suvel-$older-Setup.exe" "$script" \
    || fail "could not make the older installer"

drive="$WINEPREFIX/drive_c"
programs="$drive/Program Files/Orlavi Suvel"
bundle="$drive/Program Files/Common Files/VST3/Orlavi Suvel.vst3"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Orlavi Suvel.lnk"
installed=("$programs/Orlavi Suvel.exe" "$programs/suvel-render.exe" "$programs/Uninstall.exe"
           "$bundle/Contents/x86_64-win/Orlavi Suvel.vst3" "$shortcut")
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The user's library and the standalone program's settings, which neither installer nor uninstaller
# may touch.
roaming=("$drive"/users/*/AppData/Roaming)
[ -d "${roaming[0]}" ] || fail "no roaming application-data folder in the prefix"
# A file the library never reads, so that a standalone program of another test running beside this one
# leaves it alone; what this test made goes when it ends.
userFolders=("${roaming[0]}/QUOR" "${roaming[0]}/QUOR/Suvel" "${roaming[0]}/Orlavi Suvel")
userFiles=("${roaming[0]}/QUOR/Suvel/kept-by-uninstall.txt" "${roaming[0]}/Orlavi Suvel/kept-by-uninstall.txt")
madeFolders=()
for folder in "${userFolders[@]}"; do
    [ -d "$folder" ] || { mkdir "$folder"; madeFolders=("$folder" "${madeFolders[@]}"); }
done
for file in "${userFiles[@]}"; do
    echo "the user's own" > "$file"
done
removeUserFiles() {
    rm -f "${userFiles[@]}"
    for folder in "${madeFolders[@]}"; do
        rmdir "$folder" 2> /dev/null || true
    done
}
trap removeUserFiles EXIT

# The entries named "Orlavi Suvel", one "version" line each.
entryVersions() {
    runWine reg query "$key" /s 2> /dev/null | tr -d '\r' | awk '
        /^HKEY_/ { name = ""; version = "" }
        $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
        $1 == "DisplayVersion" { sub(/^ *DisplayVersion +REG_SZ +/, ""); version = $0 }
        name == "Orlavi Suvel" && version != "" { print version; name = "" }'
}
expectInstalled() {
    for file in "${installed[@]}"; do
        [ -f "$file" ] || fail "$1: ${file#"$drive"/} is missing"
    done
    local versions
    versions="$(entryVersions)"
    [ "$versions" = "$2" ] || fail "$1: the uninstall entries have the versions '$versions', not just '$2'"
    echo "$1: files in place, one uninstall entry of version $2"
}

started=$(date +%s)
runWine "$work/Suvel-$older-Setup.exe" /S || fail "the older installer failed"
expectInstalled "install $older" "$older"
runWine "$setup" /S || fail "the installer failed"
expectInstalled "upgrade to $version" "$version"

entry="$(runWine reg query "$key\\OrlaviSuvel" 2> /dev/null | tr -d '\r')"
for value in DisplayName DisplayVersion Publisher EstimatedSize UninstallString QuietUninstallString \
             InstallLocation DisplayIcon NoModify NoRepair; do
    grep -q "^ *$value " <<< "$entry" || fail "the uninstall entry has no $value"
done
grep -q "Publisher *REG_SZ *Orlavi$" <<< "$entry" || fail "the uninstall entry names another publisher"
size=$(($(awk '$1 == "EstimatedSize" { print $3 }' <<< "$entry")))
[ "$size" -gt 1024 ] || fail "the uninstall entry's size, $size KB, is not that of the installed files"

# The installed renderer on a short tone, as a user runs it.
python3 - "$work/tone.wav" << 'EOF'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(48000)
    out.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 220 * n / 48000)))
                             for n in range(24000)))
EOF
runWine "$programs/suvel-render.exe" --quiet --tail 0 -o "Z:$work/rendered.wav" "Z:$work/tone.wav" \
    > "$work/render.txt" 2>&1 || { cat "$work/render.txt"; fail "the installed suvel-render failed"; }
peak=$(python3 - "$work/rendered.wav" << 'EOF'
import sys, wave
with wave.open(sys.argv[1], "rb") as audio:
    width = audio.getsampwidth()
    data = audio.readframes(audio.getnframes())
print(max((abs(int.from_bytes(data[i:i + width], "little", signed=True)) for i in range(0, len(data), width)), default=0))
EOF
) || fail "the installed suvel-render wrote no readable WAV"
[ "$peak" -gt 0 ] || fail "the installed suvel-render wrote silence"
echo "the installed suvel-render rendered the tone (peak $peak)"

# The uninstaller copies itself away and returns at once: the removal is over when its files and entry
# are gone.
runWine "$programs/Uninstall.exe" /S || fail "the uninstaller failed"
for _ in $(seq 1 300); do
    [ ! -e "$programs/Uninstall.exe" ] && [ -z "$(entryVersions)" ] && break
    sleep 0.1
done
for file in "${installed[@]}"; do
    [ ! -e "$file" ] || fail "uninstall left ${file#"$drive"/}"
done
[ ! -e "$programs" ] || fail "uninstall left the program folder"
[ ! -e "$bundle" ] || fail "uninstall left the VST3 bundle"
[ -z "$(entryVersions)" ] || fail "uninstall left the uninstall entry"
for file in "${userFiles[@]}"; do
    [ "$(cat "$file" 2> /dev/null)" = "the user's own" ] || fail "uninstall took ${file#"$drive"/}"
done
echo "uninstalled: every installed file and the entry gone, the user's files kept ($(($(date +%s) - started)) s under Wine)"
