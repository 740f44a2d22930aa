#!/usr/bin/env bash
# Makes the test-only certificates of the TLS peer tests into FOLDER (made at
# test time, never committed; valid for a century):
#   make-certs.sh FOLDER
#   ca.pem                       the test authority that the tests make trusted
#   localhost.{pem,key}          signed by it for "localhost": the trusted peer
#   wrongname.{pem,key}          signed by it for "other.invalid": a name that does not match
#   untrusted.{pem,key}          for "localhost", signed by an authority nobody trusts
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: make-certs.sh FOLDER" >&2; exit 2; }
mkdir -p "$1"
cd "$1"
days=36500
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

authority() { # NAME CN
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/$1.key" -out "$work/$1.pem" -days $days \
    -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
leaf() { # NAME CN SAN AUTHORITY
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$work/$1.csr" -subj "/CN=$2" 2>/dev/null
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nkeyUsage=digitalSignature,keyEncipherment\n' \
    "$3" > "$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA "$work/$4.pem" -CAkey "$work/$4.key" -CAcreateserial \
    -out "$1.pem" -days $days -extfile "$work/$1.ext" 2>/dev/null
}

authority ca "Velmora Test Authority"
authority stranger "Velmora Untrusted Test Authority"
cp "$work/ca.pem" ca.pem
leaf localhost localhost "DNS:localhost" ca
leaf wrongname other.invalid "DNS:other.invalid" ca
leaf untrusted localhost "DNS:localhost" stranger
