#!/usr/bin/env bash
# Times CI: runs .ci/run on a fresh clone of the repository's HEAD with an empty compiler cache and an
# empty cache of the Windows libraries, pinned to N cores, and prints each step's wall time. With
# --warm it then runs it once more, on another fresh clone with the caches the first run filled, as a
# second run on the same machine would. This is the figure to watch when adding to CI: CI has 90
# minutes and may run on two cores.
#
#   tools/time-ci.sh [--cores N | --cpus LIST] [--warm] [--keep] [--again FOLDER]
#
#   --cores N       cores to pin the runs to (default 2): cores 0 to N-1
#   --cpus LIST     the cores to pin the runs to, as taskset takes them (4,5 or 4-7), where the first
#                   ones are busy
#   --warm          a second run with the first run's caches
#   --keep          keep the scratch folder (clones, caches and logs); it is named at the end
#   --again FOLDER  only a warm run, with the caches of a scratch folder kept by an earlier --keep
#
# Only committed work is timed. The logs of the runs stay in the scratch folder while it is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

cores=2 cpus="" warm=0 keep=0 again=""
while [ $# -gt 0 ]; do
    case "$1" in
        --cores) cores="$2"; shift 2 ;;
        --cpus) cpus="$2"; shift 2 ;;
        --warm) warm=1; shift ;;
        --keep) keep=1; shift ;;
        --again) again="$(cd "$2" && pwd)"; shift 2 ;;
        *) echo "usage: $0 [--cores N | --cpus LIST] [--warm] [--keep] [--again FOLDER]" >&2; exit 2 ;;
    esac
done
if [ -n "$cpus" ]; then
    cores="$(taskset -c "$cpus" nproc)"
else
    cpus="0-$((cores - 1))"
fi

if [ -n "$again" ]; then
    scratch="$again" keep=1
    rm -rf "$scratch/cold" "$scratch/warm"
else
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/suvel-time-ci.XXXXXX")"
    [ "$keep" = 1 ] || trap 'rm -rf "$scratch"' EXIT
    # The tests find their shared material in the nearest folder named "shared" above the clone.
    [ -d "$repo/../shared" ] && ln -s "$(cd "$repo/../shared" && pwd)" "$scratch/shared"
fi

run() {
    local name="$1" clone="$scratch/$1"
    git clone -q --no-local "$repo" "$clone"
    local started=$SECONDS status=0
    env CCACHE_DIR="$scratch/ccache" SUVEL_WINDOWS_LIBRARY_CACHE="$scratch/windows-libraries" CI=true \
        taskset -c "$cpus" bash "$clone/.ci/run" < /dev/null > "$scratch/$name.log" 2>&1 || status=$?
    local total=$((SECONDS - started))
    echo "== $name run on $cores cores ($cpus): exit $status"
    grep '^\[step\] ' "$scratch/$name.log" | sed 's/^\[step\] /  /'
    echo "  total: $total s ($((total / 60)) min)"
    if [ "$status" != 0 ]; then
        # The scratch folder goes at the end unless kept: the log of a failed run stays outside it.
        local log="$scratch/$name.log"
        if [ "$keep" = 0 ]; then
            log="$(mktemp "${TMPDIR:-/tmp}/suvel-time-ci-$name-failed.XXXXXX")"
            cp "$scratch/$name.log" "$log"
        fi
        echo "  (the run failed: see $log)"
    fi
    # The build folders are large; the caches are what a next run reuses.
    [ "$keep" = 1 ] || rm -rf "$clone"
}

if [ -n "$again" ]; then
    run warm
else
    run cold
    [ "$warm" = 0 ] || run warm
fi
[ "$keep" = 0 ] || echo "scratch folder: $scratch"
