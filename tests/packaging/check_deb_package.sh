#!/usr/bin/env bash
# Checks the Debian package as built: its control fields, that it holds exactly the installed files in
# their places (nothing from the build tree), that its binaries are stripped and carry no run path,
# and that its AppStream metainfo validates.
# Usage: check_deb_package.sh PACKAGE.deb VERSION SOURCE_DIR BUILD_DIR
set -euo pipefail

deb="$1"
version="$2"
source_dir="$3"
build_dir="$4"
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ -f "$deb" ]] || fail "no package at $deb"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == "orlavi-suvel" ]] || fail "Package is $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version is $(field Version), not $version"
[[ "$(field Architecture)" == "amd64" ]] || fail "Architecture is $(field Architecture)"
[[ "$(field Section)" == "sound" ]] || fail "Section is $(field Section)"
[[ "$(field Priority)" == "optional" ]] || fail "Priority is $(field Priority)"
[[ "$(field Maintainer)" == "Orlavi Suvel maintainers <maintainers@orlavi.invalid>" ]] || fail "Maintainer is $(field Maintainer)"
[[ -z "$(field Homepage)" ]] || fail "a Homepage that the project does not state"
# Taken from the binaries: the C library and the audio and file libraries they link.
for dependency in libc6 libstdc++6 libasound2 libflac12 libcurl4; do
    field Depends | tr ',' '\n' | sed -E 's/^ *//; s/ .*//' | grep -qxF "$dependency" || fail "Depends lacks $dependency: $(field Depends)"
done
[[ "$(field Description)" == *$'\n'* ]] || fail "the Description has no long text"

# Exactly these files, whatever folders hold them.
expected="$scratch/expected"
cat > "$expected" <<'LIST'
./usr/bin/orlavi-suvel
./usr/bin/suvel-render
./usr/lib/lv2/Orlavi Suvel.lv2/dsp.ttl
./usr/lib/lv2/Orlavi Suvel.lv2/libOrlavi Suvel.so
./usr/lib/lv2/Orlavi Suvel.lv2/manifest.ttl
./usr/lib/lv2/Orlavi Suvel.lv2/ui.ttl
./usr/lib/vst3/Orlavi Suvel.vst3/Contents/x86_64-linux/Orlavi Suvel.so
./usr/share/applications/orlavi-suvel.desktop
./usr/share/doc/orlavi-suvel/changelog.gz
./usr/share/doc/orlavi-suvel/copyright
./usr/share/icons/hicolor/128x128/apps/orlavi-suvel.png
./usr/share/icons/hicolor/16x16/apps/orlavi-suvel.png
./usr/share/icons/hicolor/24x24/apps/orlavi-suvel.png
./usr/share/icons/hicolor/256x256/apps/orlavi-suvel.png
./usr/share/icons/hicolor/32x32/apps/orlavi-suvel.png
./usr/share/icons/hicolor/48x48/apps/orlavi-suvel.png
./usr/share/icons/hicolor/64x64/apps/orlavi-suvel.png
./usr/share/man/man1/orlavi-suvel.1.gz
./usr/share/man/man1/suvel-render.1.gz
./usr/share/metainfo/invalid.orlavi.suvel.metainfo.xml
LIST
# dpkg -c: permissions, owner, size, date, time, then the path (which may hold spaces).
dpkg-deb --contents "$deb" > "$scratch/contents"
grep -v '^d' "$scratch/contents" | sed -E 's/^([^ ]+ +){5}//' | LC_ALL=C sort > "$scratch/actual"
if ! diff <(LC_ALL=C sort "$expected") "$scratch/actual"; then
    fail "the package's files differ from the expected list (< missing, > unexpected)"
fi
grep -Ev '^(d|-)' "$scratch/contents" && fail "links or special files in the package"
awk '$2 != "root/root" { bad = 1; print } END { exit bad }' "$scratch/contents" || fail "files not owned by root"
# Programs executable, everything else not.
while read -r mode path; do
    case "$path" in
        ./usr/bin/*) want="-rwxr-xr-x" ;;
        *) want="-rw-r--r--" ;;
    esac
    [[ "$mode" == "$want" ]] || fail "$path has mode $mode, not $want"
done < <(grep '^-' "$scratch/contents" | sed -E 's/^([^ ]+) +([^ ]+ +){4}/\1 /')

# The binaries: stripped, no run path, no path of the build tree.
dpkg-deb --extract "$deb" "$scratch/root"
for binary in "$scratch/root/usr/bin/orlavi-suvel" "$scratch/root/usr/bin/suvel-render" \
              "$scratch/root/usr/lib/lv2/Orlavi Suvel.lv2/libOrlavi Suvel.so" \
              "$scratch/root/usr/lib/vst3/Orlavi Suvel.vst3/Contents/x86_64-linux/Orlavi Suvel.so"; do
    readelf --section-headers "$binary" | grep -q '\.symtab' && fail "$binary is not stripped"
    readelf --dynamic "$binary" | grep -Eq 'RPATH|RUNPATH' && fail "$binary has a run path"
done

if grep -rlF -e "$build_dir" -e "$source_dir" "$scratch/root"; then
    fail "files that name the source or build folder"
fi

appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/invalid.orlavi.suvel.metainfo.xml" \
    || fail "the AppStream metainfo does not validate"
grep -qx 'Exec=orlavi-suvel' "$scratch/root/usr/share/applications/orlavi-suvel.desktop" \
    || fail "the desktop entry does not start orlavi-suvel"
echo "the package holds what it should"
