#!/usr/bin/env bash
# Makes a small Debian package with the program's package name and version, which the end-to-end
# update test serves while the build makes no package of its own.
# Usage: make_stand_in_package.sh <version> <output .deb>
set -euo pipefail
version="$1"
output="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/root/DEBIAN" "$work/root/usr/share/orlavi-suvel" "$(dirname "$output")"
cat > "$work/root/DEBIAN/control" <<CONTROL
Package: orlavi-suvel
Version: $version
Architecture: amd64
Maintainer: Orlavi Suvel developers <dev@orlavi.invalid>
Description: stand-in package for the update tests
CONTROL
# Incompressible, so the package is of a download's size rather than a few bytes.
head -c 300000 /dev/urandom > "$work/root/usr/share/orlavi-suvel/payload"
dpkg-deb --build --root-owner-group "$work/root" "$output.tmp" > /dev/null
mv "$output.tmp" "$output"
