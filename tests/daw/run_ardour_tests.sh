#!/usr/bin/env bash
# The plug-in in a real DAW: Debian's Ardour 7, headless, with its dummy audio backend.
#   run_ardour_tests.sh <VST3 bundle> <LV2 bundle> <work folder> <control VST3 bundle> [VST3|LV2]
# Everything happens under a private HOME and XDG folders inside the work folder: the bundles are
# installed there (~/.vst3, ~/.lv2) and Ardour keeps its settings, caches and presets there.
# For each format (or the one named last): latency at 48 kHz and 44.1 kHz, a parameter by name, a
# host preset (LV2), save and reopen, 8x oversampling through the saved state; then exports through
# ardour7-export of the plug-in's track heard alone, each aligned: for the VST3 a null test of its
# latency-matched Bypass against a plain track and SUVEL_EXPORTS (default 50) exports, for the LV2
# SUVEL_LV2_EXPORTS (default 10).
#
# Ardour 7.3 now and then exports a latency-compensated track 16 samples early, more often under load:
# the control (tests/daw/control), a plug-in of the same framework and wrapper that only delays by the
# same latency and turns the polarity, is misplaced so too. The null test therefore hears the control
# beside the plug-in: a misplacement of the control's is the host's (or the wrapper's) and fails
# nothing; one of the plug-in's alone fails.
set -euo pipefail

vst3="$1" lv2="$2" work="$3" control="$4" formats="${5:-VST3 LV2}"
here="$(cd "$(dirname "$0")" && pwd)"
exports="${SUVEL_EXPORTS:-50}"

rm -rf "$work"
mkdir -p "$work/home/.vst3" "$work/home/.lv2" "$work/sessions" "$work/logs"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" LV2_PATH="$work/home/.lv2"
vst3="$(cd "$vst3" && pwd)"
control="$(cd "$control" && pwd)"
cp -r "$vst3" "$control" "$work/home/.vst3/"
cp -r "$lv2" "$work/home/.lv2/OrlaviSuvel.lv2"
# Ardour takes a cached scan for stale unless it is newer than the module, to the second: the copies
# are dated a minute back, so the scan below is always the newer.
find "$work/home/.vst3" "$work/home/.lv2" -exec touch -d "-1 minute" {} +

# Ardour inserts a VST3 only once its scanner has indexed it.
for bundle in "$vst3" "$control"; do
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$work/home/.vst3/$(basename "$bundle")"
done

failures=0
session() # step format folder rate latency [label]
{
    echo "--- $1 $2 at $4 Hz${6:+ ($6)}"
    local status=0 log="$work/logs/$(basename "$3")-$1${6:+-$6}.log"
    SUVEL_STEP="$1" SUVEL_FORMAT="$2" SUVEL_SESSION="$3" SUVEL_RATE="$4" SUVEL_LATENCY="$5" \
        SUVEL_CONTROL="Suvel Latency Control" timeout 300 ardour7-lua "$here/ardour_session.lua" > "$log" 2>&1 || status=$?
    grep -E '^(ok|FAIL|Error)' "$log" || true
    if [[ "$status" -ne 0 ]]; then
        echo "FAIL: ardour7-lua ended with status $status (log: $log)"
        failures=$((failures + 1))
    fi
}

# Ardour 7.3's ardour7-export now and then aborts (a double free in its export channels, with or
# without this plug-in in the session) or, from the same damaged heap, ends with a segmentation
# fault, and the file it leaves may hold damaged samples; on a busy machine it has also stopped
# making progress at the start of an export. Such an export is made again, up to five times, and
# only a clean one counts. An export of two seconds takes a few seconds even on two busy cores: one
# still running after two minutes has stalled, and where gdb is installed its threads' stacks are
# kept beside its log (<output>.stall-<attempt>.txt) before it is ended.
retried_exports=0
stalled_exports=0
misaligned_exports=0
host_misplaced=0
whole_misplaced=0
own_misplaced=0
export_snapshot() # folder snapshot output
{
    local status attempt pid tenths
    for attempt in 1 2 3 4 5; do
        status=0
        ardour7-export -b float -o "$3" "$1" "$2" > "$3.log" 2>&1 &
        pid=$!
        for ((tenths = 0; tenths < 1200; ++tenths)); do
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2> /dev/null; then
            if command -v gdb > /dev/null; then
                gdb -p "$pid" -batch -ex "thread apply all bt" > "$3.stall-$attempt.txt" 2>&1 || true
            fi
            kill -9 "$pid" 2> /dev/null || true
            stalled_exports=$((stalled_exports + 1))
        fi
        wait "$pid" || status=$?
        [[ "$status" -eq 134 || "$status" -eq 139 || "$status" -eq 137 ]] || break
        retried_exports=$((retried_exports + 1))
    done
    if [[ "$status" -ne 0 ]]; then
        echo "FAIL: export of $2 ended with status $status"
        cat "$3.log"
        return 1
    fi
}

for format in $formats; do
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
    count="$exports"
    [[ "$format" == VST3 ]] || count="${SUVEL_LV2_EXPORTS:-10}"

    # The null test (VST3): the plain track, the plug-in's track with its own Bypass on and the
    # control's, whose polarity turned cancels the plug-in's, in one export that must equal the plain
    # track's. Where Ardour misplaced the control alone, or this export or the plain track's as a whole
    # (the plug-in's track and the control's still cancel), the misplacement is the host's and fails
    # nothing; where the plug-in's track moved alone, the export is made once more and must not move.
    null_test_export() # output
    {
        local attempt status
        for attempt in 1 2; do
            export_snapshot "$folder" null-test "$1" || return 1
            status=0
            python3 "$here/compare_exports.py" --null-test "$out/plain.wav" "$1" || status=$?
            if [[ "$status" -eq 3 ]]; then
                host_misplaced=$((host_misplaced + 1))
                return 0
            fi
            if [[ "$status" -eq 4 ]]; then
                whole_misplaced=$((whole_misplaced + 1))
                return 0
            fi
            [[ "$status" -ne 0 ]] || return 0
            own_misplaced=$((own_misplaced + 1))
        done
        echo "FAIL: $1: the plug-in's track moved alone again"
        return 1
    }
    if [[ "$format" == VST3 ]]; then
        export_snapshot "$folder" plain-only "$out/plain.wav" || { failures=$((failures + 1)); continue; }
        echo "--- null test: the plug-in's own Bypass against the plain track, beside the control"
        null_test_export "$out/null-test-0.wav" || failures=$((failures + 1))
    fi

    # In turn processing (against the first processing export) and, for the VST3, the null test: a
    # session start that misplaced the plug-in's output would show in either.
    echo "--- $count exports of the plug-in's track"
    start=$SECONDS
    for i in $(seq 1 "$count"); do
        if (( i % 2 )) || [[ "$format" != VST3 ]]; then
            export_snapshot "$folder" processed-only "$out/processed-only-$i.wav" || failures=$((failures + 1))
        else
            null_test_export "$out/null-test-$i.wav" > "$out/null-test-$i.txt" || { cat "$out/null-test-$i.txt"; failures=$((failures + 1)); }
        fi
    done
    echo "($((SECONDS - start)) s)"
    status=0
    # Against the export most others equal: the host may have misplaced the first one.
    python3 "$here/compare_exports.py" --majority "$out"/processed-only-*.wav > "$out/processed-only.txt" 2>&1 || status=$?
    reference="$(sed -n 's/^reference: //p' "$out/processed-only.txt")"
    echo "$(grep -c ': aligned$' "$out/processed-only.txt") of $(grep -c -E ': (NOT )?aligned' "$out/processed-only.txt") processed-only exports aligned with ${reference##*/}"
    if [[ "$status" -ne 0 ]] && ! grep -q ': NOT aligned' "$out/processed-only.txt"; then
        cat "$out/processed-only.txt"
        failures=$((failures + 1))
    fi
    # A processing export has no control beside it: one that the host misplaced (16 samples early,
    # otherwise bit-identical) is shown and made again, up to four times (on two busy cores the host
    # has misplaced one export three times running), and must then be aligned. The null test above,
    # with the control beside the plug-in, is what tells a misplacement of the plug-in's own.
    while read -r line <&3; do
        file="${line%%: NOT aligned*}"
        echo "$line"
        misaligned_exports=$((misaligned_exports + 1))
        aligned=0
        for attempt in 1 2 3 4; do
            export_snapshot "$folder" processed-only "$file" \
                && python3 "$here/compare_exports.py" "$reference" "$file" > /dev/null && { aligned=1; break; }
        done
        [[ "$aligned" -eq 1 ]] || { echo "FAIL: $file misaligned again"; failures=$((failures + 1)); }
    done 3< <(grep ': NOT aligned' "$out/processed-only.txt")
done

echo "($retried_exports exports made again after ardour7-export aborted or stalled; $stalled_exports stalled)"
echo "($misaligned_exports processing exports came out misaligned and were made again)"
echo "($host_misplaced null-test exports in which Ardour misplaced the control alone, $whole_misplaced in which it placed the whole export or the plain track's elsewhere, $own_misplaced in which the plug-in's track moved alone and was made again)"
if (( own_misplaced > 3 )); then
    echo "FAIL: the plug-in's track moved alone in $own_misplaced null-test exports"
    failures=$((failures + 1))
fi
if [[ "$failures" -ne 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all Ardour checks passed"
