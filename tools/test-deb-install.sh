#!/usr/bin/env bash
# Installs the Debian package on a bare Debian 12, made with debootstrap in a temporary folder, as a
# user would: `apt-get install ./orlavi-suvel_<version>_amd64.deb`, which pulls its dependencies from
# Debian alone. Then checks that suvel-render runs, that lilv lists the LV2 plug-in, that Ardour's
# VST3 scanner finds the bundle in /usr/lib/vst3, and that purging the package leaves none of its
# files behind. Takes some minutes and a few hundred MB of downloads (Ardour), so CI does not run it.
#
# Usage (as root): tools/test-deb-install.sh PACKAGE.deb [LOGFILE]
#   The mirror is the one this machine's apt uses (deb.debian.org unless SUVEL_DEBIAN_MIRROR is set).
set -euo pipefail

if [[ $# -lt 1 || ! -f "$1" ]]; then
    echo "usage: $0 PACKAGE.deb [LOGFILE]" >&2
    exit 2
fi
if [[ "$(id -u)" -ne 0 ]]; then
    echo "$0: needs root (debootstrap and chroot)" >&2
    exit 2
fi
deb="$(readlink -f "$1")"
log="${2:-/dev/null}"
exec > >(tee "$log") 2>&1

mirror="${SUVEL_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
uri="https://orlavi.invalid/plugins/suvel"
version="$(dpkg-deb --field "$deb" Version)"
step() { echo "== $(date -u +%H:%M:%S) $*"; }
fail() { echo "RESULT: FAIL: $*"; exit 1; }

step "checking the mirror $mirror"
export DEBIAN_FRONTEND=noninteractive
command -v debootstrap > /dev/null || apt-get install -y --no-install-recommends debootstrap
curl --silent --fail --max-time 30 --output /dev/null "$mirror/dists/bookworm/Release" \
    || fail "the mirror $mirror does not answer"

scratch="$(mktemp -d)"
root="$scratch/root"
cleanup() {
    for mount in "$root/dev/pts" "$root/proc" "$root/sys"; do
        if mountpoint -q "$mount"; then umount -l "$mount"; fi
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

step "making a bare Debian 12 in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$scratch/debootstrap.log" 2>&1 \
    || { tail -20 "$scratch/debootstrap.log"; fail "debootstrap failed"; }
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount -t devpts devpts "$root/dev/pts"
inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

step "installing the package with apt-get"
cp "$deb" "$root/tmp/"
package="/tmp/$(basename "$deb")"
inside apt-get update
inside apt-get install -y --no-install-recommends "$package"
inside dpkg-query --show orlavi-suvel
inside dpkg-query --listfiles orlavi-suvel > "$scratch/files"

step "suvel-render --version"
printed="$(inside suvel-render --version)"
echo "$printed"
[[ "$printed" == "suvel-render $version" ]] || fail "suvel-render --version printed \"$printed\""

step "lv2ls lists the plug-in"
inside apt-get install -y --no-install-recommends lilv-utils
inside lv2ls | tee "$scratch/lv2ls"
grep -qxF "$uri" "$scratch/lv2ls" || fail "lv2ls does not list $uri"

step "Ardour's VST3 scanner finds the bundle in /usr/lib/vst3"
inside apt-get install -y --no-install-recommends ardour
scanner="$(inside sh -c 'ls /usr/lib/ardour*/ardour-vst3-scanner' | head -1)"
[[ -n "$scanner" ]] || fail "the ardour package has no VST3 scanner"
echo "scanner: $scanner"
inside env LD_LIBRARY_PATH="$(dirname "$scanner")" HOME=/tmp/scan XDG_CACHE_HOME=/tmp/scan/cache \
    "$scanner" --force --verbose "/usr/lib/vst3/Orlavi Suvel.vst3" 2>&1 | tee "$scratch/scan" | tail -8
grep -q "Found Plugin: Orlavi Suvel" "$scratch/scan" || fail "the VST3 scanner did not find the plug-in"

step "apt-get purge orlavi-suvel"
inside apt-get purge -y orlavi-suvel
left=0
while read -r path; do
    # Folders the package shares with others (/usr, /usr/share/man/man1, ...) stay.
    if [[ -e "$root$path" && ! -d "$root$path" ]] || [[ -d "$root$path" && "$path" =~ (Orlavi\ Suvel|orlavi-suvel) ]]; then
        echo "left behind: $path"
        left=1
    fi
done < "$scratch/files"
[[ "$left" -eq 0 ]] || fail "the purge left files of the package behind"
inside dpkg-query --show orlavi-suvel 2> /dev/null && fail "dpkg still knows the package after the purge"

echo "RESULT: PASS: installed $(basename "$deb") on a bare Debian 12, suvel-render $version ran, lv2ls listed $uri,"
echo "RESULT: PASS: Ardour's VST3 scanner found the plug-in in /usr/lib/vst3, and the purge left none of its files"
