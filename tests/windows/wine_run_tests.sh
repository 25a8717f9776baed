#!/usr/bin/env bash
# cmake/wine-run.sh against a stand-in for Wine that plays the loader's silent exits: a start that
# printed nothing and failed is tried again however long it took; one that printed keeps its status.
# Usage: wine_run_tests.sh <wine-run.sh>
set -u
runner="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-in runs the script of a case: one line per start, "<seconds> <status> [text]".
cat > "$work/wine" <<'STANDIN'
#!/usr/bin/env bash
count=$(( $(cat "$1.count" 2>/dev/null || echo 0) + 1 ))
echo "$count" > "$1.count"
read -r seconds status text < <(sed -n "${count}p" "$1")
sleep "$seconds"
[ -n "$text" ] && echo "$text"
exit "$status"
STANDIN
chmod +x "$work/wine"

# name, the starts, the status and output expected, how many starts expected
check() {
    local name="$1" starts="$2" status="$3" output="$4" count="$5"
    printf '%b' "$starts" > "$work/$name"
    local got
    got="$("$runner" "$work/wine" "$work/$name" 2> "$work/$name.err")"
    local got_status=$?
    local got_count
    got_count="$(cat "$work/$name.count")"
    if [ "$got_status" != "$status" ] || [ "$got" != "$output" ] || [ "$got_count" != "$count" ]; then
        echo "FAILED $name: status $got_status (expected $status), output '$got' (expected '$output'), $got_count starts (expected $count)"
        cat "$work/$name.err"
        failures=$((failures + 1))
    fi
}

check quick_silent_exit      '0 1\n0 0 [ RUN ] Test\n'           0 '[ RUN ] Test' 2
check slow_silent_exit       '0.7 1\n0 0 [ RUN ] Test\n'         0 '[ RUN ] Test' 2
check failing_test_kept      '0 1 [ FAILED ] Test\n0 0 never\n'  1 '[ FAILED ] Test' 1
check silent_every_time      '0 1\n0 1\n0 1\n0 0 never\n'        1 '' 3
check passing_at_once        '0 0 [ OK ] Test\n'                 0 '[ OK ] Test' 1

[ "$failures" -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
