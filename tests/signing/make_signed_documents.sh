#!/usr/bin/env bash
# Makes signing keys with the openssl tool and signs every document of a list with each of them, as
# the update service does (RSASSA-PKCS1-v1_5 with SHA-256; ECDSA for the EC key). Writes a C++ header
# of Base64 texts, so the tests hold every build's signature check to one table of documents.
# Usage: make_signed_documents.sh <documents.txt> <output header>
set -euo pipefail
documents="$1"
output="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# name, then the openssl genpkey arguments
keys=(
    "service:-algorithm RSA -pkeyopt rsa_keygen_bits:2048"
    "other:-algorithm RSA -pkeyopt rsa_keygen_bits:2048"
    "rsa2047:-algorithm RSA -pkeyopt rsa_keygen_bits:2047"
    "rsa1024:-algorithm RSA -pkeyopt rsa_keygen_bits:1024"
    "ec:-algorithm EC -pkeyopt ec_paramgen_curve:P-256"
)

{
    echo "// Made by make_signed_documents.sh with the openssl tool; not to be edited."
    echo "#pragma once"
    echo
    echo "namespace suvel::test::signed_documents"
    echo "{"
    echo "struct Key { const char* name; const char* publicKeyBase64; };"
    echo "struct Document { const char* key; const char* name; const char* payloadBase64; const char* signatureBase64; };"
    echo
    echo "inline constexpr Key keys[] = {"
    for entry in "${keys[@]}"; do
        name="${entry%%:*}"
        # shellcheck disable=SC2086
        openssl genpkey ${entry#*:} -out "$work/$name.pem" 2> /dev/null
        echo "    { \"$name\", \"$(openssl pkey -in "$work/$name.pem" -pubout -outform DER | base64 -w0)\" },"
    done
    echo "};"
    echo
    echo "// The service key's private half, for tests that sign documents of their own."
    echo "inline constexpr const char* servicePrivateKeyPem ="
    sed 's/.*/    "&\\n"/' "$work/service.pem"
    echo "    ;"
    echo
    echo "inline constexpr Document documents[] = {"
    while IFS= read -r line; do
        case "$line" in "#"* | "") continue ;; esac
        document="${line%% *}"
        printf '%s' "${line#* }" > "$work/payload"
        payload="$(base64 -w0 < "$work/payload")"
        for entry in "${keys[@]}"; do
            name="${entry%%:*}"
            signature="$(openssl dgst -sha256 -sign "$work/$name.pem" "$work/payload" | base64 -w0)"
            echo "    { \"$name\", \"$document\", \"$payload\", \"$signature\" },"
        done
    done < "$documents"
    echo "};"
    echo "} // namespace suvel::test::signed_documents"
} > "$output.tmp"
mv "$output.tmp" "$output"
