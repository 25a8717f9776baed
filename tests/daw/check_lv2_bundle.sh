#!/usr/bin/env bash
# The built LV2 bundle, installed by copying it into a private LV2 folder (never the user's):
#   check_lv2_bundle.sh <bundle folder> <plug-in URI> <work folder>
# Its Turtle must validate against the LV2 vocabularies (Debian's lv2-dev, through sord_validate,
# which Debian's lv2_validate wraps without quoting paths), and lv2ls must list the plug-in.
set -euo pipefail

bundle="$1" uri="$2" work="$3"
rm -rf "$work"
mkdir -p "$work/lv2"
cp -r "$bundle" "$work/lv2/OrlaviSuvel.lv2"

vocabularies=()
for extension in atom buf-size core data-access dynmanifest event instance-access log midi morph options \
                 parameters patch port-groups port-props presets resize-port schemas state time ui units \
                 uri-map urid worker; do
    vocabularies+=(/usr/lib/lv2/"$extension".lv2/*.ttl)
done

status=0
sord_validate "${vocabularies[@]}" "$work"/lv2/OrlaviSuvel.lv2/*.ttl > "$work/validation.txt" 2>&1 || status=$?
cat "$work/validation.txt"
if [[ "$status" -ne 0 ]] || ! grep -q '^Found 0 errors' "$work/validation.txt"; then
    echo "FAIL: the bundle's Turtle does not validate"
    exit 1
fi

if ! LV2_PATH="$work/lv2" lv2ls | grep -Fxq "$uri"; then
    echo "FAIL: lv2ls does not list $uri"
    exit 1
fi
echo "ok: valid, and lv2ls lists $uri"
