#!/usr/bin/env bash
# Cuts the round emblem out of resources/wordmark-orlavi.png and writes the desktop icons of the Linux
# package, packaging/linux/icons/<size>.png, at the hicolor theme's usual sizes. Needs imagemagick.
# Usage: tools/artwork/make_icons.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

emblem="$(mktemp --suffix=.png)"
trap 'rm -f "$emblem"' EXIT
# The emblem fills the wordmark's left 346 x 346 pixels from (103, 205); centred on a square canvas.
convert resources/wordmark-orlavi.png -crop 346x346+103+205 +repage -trim +repage \
    -gravity center -background none -extent 350x350 "$emblem"
for size in 16 24 32 48 64 128 256; do
    convert "$emblem" -filter Lanczos -resize "${size}x${size}" -strip "PNG32:packaging/linux/icons/${size}.png"
done
