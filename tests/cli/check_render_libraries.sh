#!/usr/bin/env bash
# Checks that suvel-render starts without the network libraries: it links juce_core without curl,
# so neither libcurl nor anything only libcurl brings in is among the libraries it loads.
# Usage: check_render_libraries.sh SUVEL-RENDER
set -euo pipefail

render="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

needed="$(readelf -d "$render" | grep -F '(NEEDED)')" || fail "readelf lists no libraries for $render"
if grep -qiE 'libcurl|libssl|libnghttp|libssh|libgnutls|libldap|libkrb5' <<< "$needed"; then
    fail "suvel-render needs network libraries: $(grep -ioE 'lib(curl|ssl|nghttp|ssh|gnutls|ldap|krb5)[^]]*' <<< "$needed" | tr '\n' ' ')"
fi
"$render" --version > /dev/null || fail "suvel-render does not start"
