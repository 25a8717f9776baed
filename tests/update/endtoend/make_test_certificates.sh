#!/usr/bin/env bash
# Makes, with the openssl tool, the certificates of the Windows update tests' HTTPS server: for each of
# "trusted" and "rogue" a certificate authority and a server certificate for 127.0.0.1 signed by it,
# and the trusted authority also in DER form, the form the test adds to Wine's trust store.
# The server certificate names 127.0.0.1 both as an address and as a DNS name: Wine compares a host
# with the DNS names alone, where Windows uses the address.
# Usage: make_test_certificates.sh <output folder>
set -euo pipefail
output="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

for name in trusted rogue; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Suvel test authority $name" \
        -keyout "$name-ca.key" -out "$name-ca.pem" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2> /dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$name-server.key" -out "$name-server.csr" 2> /dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\nextendedKeyUsage=serverAuth\n' > "$name-server.ext"
    openssl x509 -req -in "$name-server.csr" -CA "$name-ca.pem" -CAkey "$name-ca.key" -CAcreateserial -days 3650 \
        -extfile "$name-server.ext" -out "$name-server.pem" 2> /dev/null
done
openssl x509 -in trusted-ca.pem -outform DER -out trusted-ca.der

mkdir -p "$output"
cp trusted-ca.pem trusted-ca.der trusted-server.pem trusted-server.key rogue-ca.pem rogue-server.pem rogue-server.key "$output/"
