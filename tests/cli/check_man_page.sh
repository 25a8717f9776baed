#!/usr/bin/env bash
# Checks that suvel-render reads every option its --help prints, that its manual page documents
# exactly those options, and that man renders the page without warnings.
# Usage: check_man_page.sh SUVEL-RENDER MANPAGE.1
set -euo pipefail

render="$1"
page="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The option names at the start of --help's option lines ("  -p, --preset NAME|FILE  ...").
help_options="$("$render" --help | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' | grep -oE '(^|[ ,])--?[a-z0-9][a-z0-9-]*' | tr -d ' ,' | sort -u)"
[[ -n "$help_options" ]] || fail "--help lists no options"
# The option names of the page's tagged paragraphs, roff's escaped minus signs read as hyphens.
page_options="$(awk 'tagged { print; tagged = 0 } /^\.TP/ { tagged = 1 }' "$page" | sed 's/\\-/-/g; s/\\f[BIR]//g' \
                | grep -oE '(^|[ ,])--?[a-z0-9][a-z0-9-]*' | tr -d ' ,' | sort -u)"
if ! diff <(echo "$help_options") <(echo "$page_options"); then
    fail "the manual page's options differ from --help's (< only in --help, > only in the page)"
fi

# Each name of the help is one the parser knows (before --help stops it), with a value where it
# names one.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
while read -r names; do
    value=()
    [[ -n "$(echo "$names" | sed -E 's/--?[a-z0-9][a-z0-9-]*,?//g' | tr -d ' ')" ]] && value=(1)
    for name in $(echo "$names" | grep -oE '(^|[ ,])--?[a-z0-9][a-z0-9-]*' | tr -d ' ,'); do
        if HOME="$scratch" XDG_CONFIG_HOME="$scratch" "$render" "$name" "${value[@]}" --help 2>&1 > /dev/null \
                | grep -q 'unknown option'; then
            fail "$name is in --help but the parser does not know it"
        fi
    done
done < <("$render" --help | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//')

warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)"
[[ -z "$warnings" ]] || fail "man warns: $warnings"
echo "the manual page documents the $(echo "$help_options" | wc -l) option names of --help"
