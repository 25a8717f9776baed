#!/usr/bin/env bash
# The plug-in in a real DAW: Debian's Ardour 7, headless, with its dummy audio backend.
#   run_ardour_tests.sh <VST3 bundle> <LV2 bundle> <work folder>
# Everything happens under a private HOME and XDG folders inside the work folder: the bundles are
# installed there (~/.vst3, ~/.lv2) and Ardour keeps its settings, caches and presets there.
# For each format: latency at 48 kHz and 44.1 kHz, a parameter by name, a host preset, save and
# reopen; a null test of the latency-matched Bypass against a plain track through ardour7-export;
# then SUVEL_EXPORTS (default 50) more exports of the plug-in's track heard alone, each aligned.
set -euo pipefail

vst3="$1" lv2="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
exports="${SUVEL_EXPORTS:-50}"

rm -rf "$work"
mkdir -p "$work/home/.vst3" "$work/home/.lv2" "$work/sessions" "$work/logs"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" LV2_PATH="$work/home/.lv2"
vst3="$(cd "$vst3" && pwd)"
cp -r "$vst3" "$work/home/.vst3/"
cp -r "$lv2" "$work/home/.lv2/OrlaviSuvel.lv2"
# Ardour takes a cached scan for stale unless it is newer than the module, to the second: the copies
# are dated a minute back, so the scan below is always the newer.
find "$work/home/.vst3" "$work/home/.lv2" -exec touch -d "-1 minute" {} +

# Ardour inserts a VST3 only once its scanner has indexed it.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$work/home/.vst3/$(basename "$vst3")"

failures=0
session() # step format folder rate latency
{
    echo "--- $1 $2 at $4 Hz"
    local status=0 log="$work/logs/$(basename "$3")-$1.log"
    SUVEL_STEP="$1" SUVEL_FORMAT="$2" SUVEL_SESSION="$3" SUVEL_RATE="$4" SUVEL_LATENCY="$5" \
        timeout 300 ardour7-lua "$here/ardour_session.lua" > "$log" 2>&1 || status=$?
    grep -E '^(ok|FAIL|Error)' "$log" || true
    if [[ "$status" -ne 0 ]]; then
        echo "FAIL: ardour7-lua ended with status $status (log: $log)"
        failures=$((failures + 1))
    fi
}

export_snapshot() # folder snapshot output
{
    timeout 300 ardour7-export -b float -o "$3" "$1" "$2" > "$3.log" 2>&1 || { echo "FAIL: export of $2"; cat "$3.log"; return 1; }
}

for format in VST3 LV2; do
    folder="$work/sessions/$format"
    session probe "$format" "$work/sessions/$format-44100" 44100 112
    session build "$format" "$folder" 48000 115
    session reopen "$format" "$folder" 48000 115
    [[ -f "$folder/$format.ardour" ]] || continue

    # The LV2 does not tell Ardour its restored values; its saved state must hold "Gain" instead.
    if [[ "$format" == LV2 ]]; then
        state="$(ls -d "$folder"/plugins/*/state* | sort -V | tail -n 1)/state.ttl"
        if gain="$(python3 "$here/suvel_state.py" "$state" amp.gain)" && [[ "$gain" == 7.5* ]]; then
            echo "ok: the saved LV2 state holds Gain $gain"
        else
            echo "FAIL: the saved LV2 state holds Gain '${gain:-?}' (expected 7.5)"
            failures=$((failures + 1))
        fi
    fi

    out="$work/exports/$format"
    mkdir -p "$out"
    export_snapshot "$folder" plain-only "$out/plain.wav" || { failures=$((failures + 1)); continue; }
    export_snapshot "$folder" through-only "$out/bypassed.wav" || { failures=$((failures + 1)); continue; }
    echo "--- null test: the plug-in's own Bypass against the plain track"
    python3 "$here/compare_exports.py" "$out/plain.wav" "$out/bypassed.wav" || failures=$((failures + 1))

    # In turn bypassed (against the plain track) and processing (against the first processing
    # export): a session start that misplaced the plug-in's output would show in either.
    echo "--- $exports exports of the plug-in's track heard alone"
    start=$SECONDS
    for i in $(seq 1 "$exports"); do
        if (( i % 2 )); then snapshot=processed-only; else snapshot=through-only; fi
        export_snapshot "$folder" "$snapshot" "$out/$snapshot-$i.wav" || failures=$((failures + 1))
    done
    echo "($((SECONDS - start)) s)"
    for reference in "processed-only-1.wav processed-only" "plain.wav through-only"; do
        set -- $reference
        if ! python3 "$here/compare_exports.py" "$out/$1" "$out/$2"-*.wav > "$out/$2.txt"; then
            grep -v ': aligned$' "$out/$2.txt"
            failures=$((failures + 1))
        fi
        echo "$(grep -c ': aligned$' "$out/$2.txt") of $(wc -l < "$out/$2.txt") $2 exports aligned"
    done
done

if [[ "$failures" -ne 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all Ardour checks passed"
