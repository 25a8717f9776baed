#!/usr/bin/env bash
# Checks that suvel-render starts without the network libraries: it links juce_core without curl
# and the update service without its OpenSSL signature check (it checks for no updates), so neither
# libcurl, anything only libcurl brings in, nor OpenSSL is among the libraries it loads.
# Usage: check_render_libraries.sh SUVEL-RENDER
set -euo pipefail

render="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

needed="$(readelf -d "$render" | grep -F '(NEEDED)')" || fail "readelf lists no libraries for $render"
if grep -qiE 'libcurl|libssl|libcrypto|libnghttp|libssh|libgnutls|libldap|libkrb5' <<< "$needed"; then
    fail "suvel-render needs network libraries: $(grep -ioE 'lib(curl|ssl|crypto|nghttp|ssh|gnutls|ldap|krb5)[^]]*' <<< "$needed" | tr '\n' ' ')"
fi
"$render" --version > /dev/null || fail "suvel-render does not start"
