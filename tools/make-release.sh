#!/usr/bin/env bash
# Makes a release for publishing: the Debian package and the Windows installer, their SHA256SUMS, and
# each platform's signed answer to the update service's release query (linux-x64.json and
# windows-x64.json, `{"token": "<Base64 manifest>.<Base64 signature>"}`, RSASSA-PKCS1-v1_5 over
# SHA-256), all in one new release folder.
#
# Usage: tools/make-release.sh --key FILE --url BASE --out DIR (--previous FILE | --first)
#                              [--build DIR] [--build-windows DIR] [--deb FILE] [--setup FILE]
#
#   --key FILE            the RSA-2048 private key (PEM) whose public half the build verifies with
#                         (SUVEL_UPDATE_VERIFICATION_KEY); read by openssl from the file, never copied
#   --url BASE            https address the packages will be served from (each manifest's url is
#                         BASE/<package file name>)
#   --out DIR             the release folder to make; it must not exist yet
#   --previous FILE       the query answer of the release published now (its linux-x64.json or
#                         windows-x64.json): it must be signed by the same key, and this release's
#                         sequence must be above its sequence
#   --first               there is no previous release
#   --build DIR           the Linux release build (default build/): its CMakeCache.txt gives the
#                         version, the build sequence and the verification key
#   --build-windows DIR   the Windows build (default build-windows/)
#   --deb FILE, --setup FILE
#                         packages already built (named orlavi-suvel_<version>_amd64.deb and
#                         Suvel-<version>-Setup.exe); without them the script builds the targets
#                         suvel_deb and suvel_setup in the two build folders
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

fail() {
    echo "make-release: $*" >&2
    exit 1
}

usage() {
    sed -n '/^# Usage:/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

key="" base="" out="" previous="" first=0 deb="" setup=""
build="$root/build" buildWindows="$root/build-windows"
while [[ $# -gt 0 ]]; do
    case "$1" in
        --key | --url | --out | --previous | --build | --build-windows | --deb | --setup)
            [[ $# -ge 2 ]] || usage
            case "$1" in
                --key) key="$2" ;;
                --url) base="$2" ;;
                --out) out="$2" ;;
                --previous) previous="$2" ;;
                --build) build="$2" ;;
                --build-windows) buildWindows="$2" ;;
                --deb) deb="$2" ;;
                --setup) setup="$2" ;;
            esac
            shift 2
            ;;
        --first) first=1; shift ;;
        -h | --help) usage ;;
        *) echo "make-release: unknown option $1" >&2; usage ;;
    esac
done

[[ -n "$key" ]] || fail "no signing key: give the private key's file with --key FILE"
[[ -f "$key" && -r "$key" ]] || fail "the signing key $key is not a readable file"
[[ -n "$base" ]] || fail "no download address: give --url https://..."
[[ -n "$out" ]] || fail "no release folder: give --out DIR"
[[ ! -e "$out" ]] || fail "the release folder $out already exists; a release is never written over another"
if [[ -n "$previous" && "$first" = 1 ]] || [[ -z "$previous" && "$first" = 0 ]]; then
    fail "give the release published now with --previous FILE, or --first when there is none"
fi
[[ -z "$previous" || -f "$previous" ]] || fail "the previous release's answer $previous is not a file"

# The service takes only https addresses without user information; the address goes into the
# manifest's JSON text as it is, so it may hold no character that JSON would need to escape.
base="${base%/}"
[[ "$base" =~ ^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/-]*)?$ ]] \
    || fail "the download address $base is not an https address of plain characters (no user, query or spaces)"

work="$(mktemp -d)"
staging=""
cleanup() {
    rm -rf "$work"
    [[ -z "$staging" ]] || rm -rf "$staging"
}
trap cleanup EXIT

# The key: RSA-2048, and the one the build verifies with.
openssl pkey -in "$key" -pubout -out "$work/public.pem" 2> "$work/openssl.log" \
    || fail "openssl could not read the signing key $key: $(head -n 1 "$work/openssl.log")"
bits="$(openssl rsa -pubin -in "$work/public.pem" -noout -text 2> /dev/null | sed -n 's/^Public-Key: (\([0-9]*\) bit)$/\1/p')"
[[ "$bits" = 2048 ]] || fail "the signing key must be an RSA-2048 key, the only kind the service verifies"
publicKey="$(openssl pkey -pubin -in "$work/public.pem" -outform DER | base64 -w0)"

cacheValue() { # cacheValue FILE NAME: a CMake cache entry's value
    sed -n "s/^$2:[A-Z]*=//p" "$1" | head -n 1 | tr -d '\r'
}

linuxCache="$build/CMakeCache.txt"
if [[ -z "$deb" && ! -f "$linuxCache" ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
[[ -f "$linuxCache" ]] || fail "no CMakeCache.txt in the Linux build $build: give --build DIR"

version="$(cacheValue "$linuxCache" CMAKE_PROJECT_VERSION)"
sequence="$(cacheValue "$linuxCache" SUVEL_BUILD_SEQUENCE)"
if [[ -z "$sequence" ]]; then
    # A plain variable beside the project's version, so it is not in the build's cache.
    sequence="$(sed -n 's/^ *set *( *SUVEL_BUILD_SEQUENCE \([0-9]*\)[ )].*$/\1/p' "$root/CMakeLists.txt" | head -n 1)"
fi
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the build's version '$version' is not three numbers"
[[ "$sequence" =~ ^[1-9][0-9]{0,8}$ ]] || fail "the build's sequence '$sequence' is not a positive number"
[[ "$(cacheValue "$linuxCache" SUVEL_UPDATE_VERIFICATION_KEY)" = "$publicKey" ]] \
    || fail "the signing key is not the one the build verifies with (SUVEL_UPDATE_VERIFICATION_KEY in $linuxCache)"

# The sequence must climb: the service offers only a sequence above its own build's.
if [[ -n "$previous" ]]; then
    token="$(tr -d ' \n\r\t' < "$previous" | sed -n 's/^{"token":"\([A-Za-z0-9+/=]*\.[A-Za-z0-9+/=]*\)"}$/\1/p')"
    [[ -n "$token" ]] || fail "$previous is not a release answer ({\"token\": \"...\"})"
    base64 -d <<< "${token%%.*}" > "$work/previous.json" 2> /dev/null || fail "$previous holds no readable manifest"
    base64 -d <<< "${token#*.}" > "$work/previous.sig" 2> /dev/null || fail "$previous holds no readable signature"
    openssl dgst -sha256 -verify "$work/public.pem" -signature "$work/previous.sig" "$work/previous.json" > /dev/null 2>&1 \
        || fail "$previous was not signed with this key"
    previousSequence="$(tr -d ' ' < "$work/previous.json" | grep -o '"sequence":[0-9]*' | head -n 1 | cut -d: -f2)"
    [[ -n "$previousSequence" ]] || fail "$previous names no sequence"
    if (( 10#$sequence <= 10#$previousSequence )); then
        fail "sequence $sequence is not above the published release's $previousSequence: raise SUVEL_BUILD_SEQUENCE and build again"
    fi
fi

# The packages: given, or built now.
if [[ -z "$deb" ]]; then
    cmake --build "$build" --target suvel_deb
    deb="$build/packages/orlavi-suvel_${version}_amd64.deb"
fi
if [[ -z "$setup" ]]; then
    if [[ ! -f "$buildWindows/CMakeCache.txt" ]]; then
        "$root/tools/build-windows.sh"
    fi
    # Both installers must be the same release, verifying later updates with the same key.
    for entry in CMAKE_PROJECT_VERSION SUVEL_BUILD_SEQUENCE SUVEL_UPDATE_VERIFICATION_KEY; do
        [[ "$(cacheValue "$buildWindows/CMakeCache.txt" "$entry")" = "$(cacheValue "$linuxCache" "$entry")" ]] \
            || fail "the Windows build $buildWindows has another $entry than the Linux build $build"
    done
    cmake --build "$buildWindows" --target suvel_setup
    setup="$buildWindows/packages/Suvel-${version}-Setup.exe"
fi
debName="orlavi-suvel_${version}_amd64.deb" setupName="Suvel-${version}-Setup.exe"
[[ "${deb##*/}" = "$debName" ]] || fail "$deb is not the package of version $version"
[[ "${setup##*/}" = "$setupName" ]] || fail "$setup is not the installer of version $version"
[[ -f "$deb" && -s "$deb" ]] || fail "no package at $deb"
[[ -f "$setup" && -s "$setup" ]] || fail "no installer at $setup"

# Written beside the final folder and moved into place once whole: a failure leaves no half release.
parent="$(dirname "$out")"
mkdir -p "$parent"
staging="$(mktemp -d "$parent/.release-XXXXXX")"
cp "$deb" "$setup" "$staging/"
(cd "$staging" && sha256sum -- "$debName" "$setupName" > SHA256SUMS)

maximumSize=536870912
sign() { # sign PLATFORM FILE: writes PLATFORM.json, the release query's answer for that platform
    local platform="$1" file="$2" size digest name
    name="${file##*/}"
    size="$(stat -c %s "$file")"
    (( size <= maximumSize )) || fail "$name is larger than the $maximumSize bytes the service downloads"
    digest="$(sha256sum < "$file" | cut -d ' ' -f 1)"
    printf '{"schema": 1, "product": "orlavi-suvel", "kind": "update", "platform": "%s", "sequence": %s, "version": "%s", "size": %s, "url": "%s", "sha256": "%s"}' \
        "$platform" "$sequence" "$version" "$size" "$base/$name" "$digest" > "$work/$platform.json"
    (( $(stat -c %s "$work/$platform.json") <= 4096 )) || fail "the $platform manifest is longer than the service reads"
    openssl dgst -sha256 -sign "$key" -out "$work/$platform.sig" "$work/$platform.json" 2> "$work/openssl.log" \
        || fail "openssl could not sign the $platform manifest: $(head -n 1 "$work/openssl.log")"
    openssl dgst -sha256 -verify "$work/public.pem" -signature "$work/$platform.sig" "$work/$platform.json" > /dev/null \
        || fail "the $platform manifest's signature does not verify"
    printf '{"token": "%s.%s"}\n' "$(base64 -w0 < "$work/$platform.json")" "$(base64 -w0 < "$work/$platform.sig")" \
        > "$staging/$platform.json"
}
sign linux-x64 "$staging/$debName"
sign windows-x64 "$staging/$setupName"

chmod 755 "$staging"
mv -T "$staging" "$out"
staging=""
echo "Release $version (sequence $sequence) written to $out:"
ls -1 "$out"
