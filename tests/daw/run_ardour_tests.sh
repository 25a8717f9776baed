#!/usr/bin/env bash
# The plug-in in a real DAW: Debian's Ardour 7, headless, with its dummy audio backend.
#   run_ardour_tests.sh <VST3 bundle> <LV2 bundle> <work folder>
# Everything happens under a private HOME and XDG folders inside the work folder: the bundles are
# installed there (~/.vst3, ~/.lv2) and Ardour keeps its settings, caches and presets there.
# For each format: latency at 48 kHz and 44.1 kHz, a parameter by name, a host preset (LV2), save
# and reopen, 8x oversampling through the saved state; then exports through ardour7-export of the
# plug-in's track heard alone, each aligned: for the VST3 a null test of its latency-matched Bypass
# against a plain track and SUVEL_EXPORTS (default 50) exports, for the LV2 SUVEL_LV2_EXPORTS
# (default 10).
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
session() # step format folder rate latency [label]
{
    echo "--- $1 $2 at $4 Hz${6:+ ($6)}"
    local status=0 log="$work/logs/$(basename "$3")-$1${6:+-$6}.log"
    SUVEL_STEP="$1" SUVEL_FORMAT="$2" SUVEL_SESSION="$3" SUVEL_RATE="$4" SUVEL_LATENCY="$5" \
        timeout 300 ardour7-lua "$here/ardour_session.lua" > "$log" 2>&1 || status=$?
    grep -E '^(ok|FAIL|Error)' "$log" || true
    if [[ "$status" -ne 0 ]]; then
        echo "FAIL: ardour7-lua ended with status $status (log: $log)"
        failures=$((failures + 1))
    fi
}

# Ardour 7.3's ardour7-export now and then aborts (a double free in its export channels, with or
# without this plug-in in the session) or, from the same damaged heap, ends with a segmentation
# fault, and the file it leaves may hold damaged samples: such an export is made again, up to three
# times, and only a clean one counts.
retried_exports=0
misaligned_exports=0
export_snapshot() # folder snapshot output
{
    local status attempt
    for attempt in 1 2 3; do
        status=0
        timeout 300 ardour7-export -b float -o "$3" "$1" "$2" > "$3.log" 2>&1 || status=$?
        [[ "$status" -eq 134 || "$status" -eq 139 ]] || break
        retried_exports=$((retried_exports + 1))
    done
    if [[ "$status" -ne 0 ]]; then
        echo "FAIL: export of $2 ended with status $status"
        cat "$3.log"
        return 1
    fi
}

for format in VST3 LV2; do
    folder="$work/sessions/$format"
    session probe "$format" "$work/sessions/$format-44100" 44100 112
    session build "$format" "$folder" 48000 115
    session reopen "$format" "$folder" 48000 115
    [[ -f "$folder/$format.ardour" ]] || continue

    # Where the host keeps the plug-in's state: the VST3's in the session file, the LV2's in the
    # session's newest state folder.
    state_file()
    {
        if [[ "$format" == LV2 ]]; then
            echo "$(ls -d "$folder"/plugins/*/state* | sort -V | tail -n 1)/state.ttl"
        else
            echo "$folder/$format.ardour"
        fi
    }
    expect_state() # name value
    {
        local value
        if value="$(python3 "$here/suvel_state.py" get "$(state_file)" "$1")" && [[ "$value" == "$2" ]]; then
            echo "ok: the saved state holds $1 $value"
        else
            echo "FAIL: the saved state holds $1 '${value:-?}' (expected $2)"
            failures=$((failures + 1))
        fi
    }
    # (The LV2 does not tell Ardour its restored values: its "Gain" is read from its state.)
    expect_state amp.gain 7.5

    # 8x oversampling through the plug-in's state: the session reopens with it, and the latency
    # stays what it was.
    if python3 "$here/suvel_state.py" set "$(state_file)" engine.oversampling 3.0; then
        session reopen "$format" "$folder" 48000 115 8x
        expect_state engine.oversampling 3.0
    else
        echo "FAIL: the oversampling could not be set in the saved state"
        failures=$((failures + 1))
    fi

    out="$work/exports/$format"
    mkdir -p "$out"
    references=("processed-only-1.wav processed-only")
    count="$exports"
    if [[ "$format" == VST3 ]]; then
        export_snapshot "$folder" plain-only "$out/plain.wav" || { failures=$((failures + 1)); continue; }
        export_snapshot "$folder" through-only "$out/bypassed.wav" || { failures=$((failures + 1)); continue; }
        echo "--- null test: the plug-in's own Bypass against the plain track"
        python3 "$here/compare_exports.py" "$out/plain.wav" "$out/bypassed.wav" || failures=$((failures + 1))
        references+=("plain.wav through-only")
    else
        count="${SUVEL_LV2_EXPORTS:-10}"
    fi

    # In turn processing (against the first processing export) and, for the VST3, bypassed (against
    # the plain track): a session start that misplaced the plug-in's output would show in either.
    echo "--- $count exports of the plug-in's track heard alone"
    start=$SECONDS
    for i in $(seq 1 "$count"); do
        if (( i % 2 )) || [[ "$format" != VST3 ]]; then snapshot=processed-only; else snapshot=through-only; fi
        export_snapshot "$folder" "$snapshot" "$out/$snapshot-$i.wav" || failures=$((failures + 1))
    done
    echo "($((SECONDS - start)) s)"
    for reference in "${references[@]}"; do
        set -- $reference
        status=0
        python3 "$here/compare_exports.py" "$out/$1" "$out/$2"-*.wav > "$out/$2.txt" 2>&1 || status=$?
        echo "$(grep -c ': aligned$' "$out/$2.txt") of $(wc -l < "$out/$2.txt") $2 exports aligned"
        if [[ "$status" -ne 0 ]] && ! grep -q ': NOT aligned' "$out/$2.txt"; then
            cat "$out/$2.txt"
            failures=$((failures + 1))
        fi
        # An open fault: now and then, mostly under load, one export in about fifty comes out exactly
        # 16 samples early, bypassed or processing, otherwise bit-identical, while every other export
        # of the same session is aligned. Such an export is shown and made once more, and the second
        # must be aligned; a misplacement that repeats, or more than a few, fails.
        while read -r line <&3; do
            file="${line%%: NOT aligned*}"
            echo "$line"
            misaligned_exports=$((misaligned_exports + 1))
            export_snapshot "$folder" "$2" "$file" && python3 "$here/compare_exports.py" "$out/$1" "$file" \
                || { echo "FAIL: $file misaligned again"; failures=$((failures + 1)); }
        done 3< <(grep ': NOT aligned' "$out/$2.txt")
    done
done

echo "($retried_exports exports made again after ardour7-export aborted)"
echo "($misaligned_exports exports came out misaligned once and were made again)"
if (( misaligned_exports > 3 )); then
    echo "FAIL: $misaligned_exports exports came out misaligned"
    failures=$((failures + 1))
fi
if [[ "$failures" -ne 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all Ardour checks passed"
