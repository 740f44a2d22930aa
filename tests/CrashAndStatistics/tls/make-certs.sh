#!/usr/bin/env bash
# Makes the test-only certificates of the TLS peer tests into FOLDER (made at
# test time, never committed; valid for a century). The test authority names
# CRL_URL as its revocation list, which the peer serves: clients check
# revocation, and a leaf from an authority with no list has an unknown status.
#   make-certs.sh FOLDER CRL_URL UNREACHABLE_CRL_URL
#   ca.pem                       the test authority that the tests make trusted
#   ca.crl                       its revocation list (DER), listing the two revoked ones only
#   localhost.{pem,key}          signed by it for "localhost": the trusted peer
#   revoked.{pem,key}            signed by it for "localhost", then revoked
#   starttlsrevoked.{pem,key}    the same, a certificate of its own for the STARTTLS port: Wine's chain engine
#                                answers a second check of one certificate in a process as not revoked
#   nolist.{pem,key}             signed by it for "localhost", naming a list nobody serves
#   wrongname.{pem,key}          signed by it for "other.invalid": a name that does not match
#   untrusted.{pem,key}          for "localhost", signed by an authority nobody trusts
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: make-certs.sh FOLDER CRL_URL UNREACHABLE_CRL_URL" >&2; exit 2; }
mkdir -p "$1"
cd "$1"
crl_url=$2
unreachable_url=$3
days=36500
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

authority() { # NAME CN
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/$1.key" -out "$work/$1.pem" -days $days \
    -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
leaf() { # NAME CN SAN AUTHORITY [CRL_URL]
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$work/$1.csr" -subj "/CN=$2" 2>/dev/null
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nkeyUsage=digitalSignature,keyEncipherment\ncrlDistributionPoints=URI:%s\n' \
    "$3" "${5:-$crl_url}" > "$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA "$work/$4.pem" -CAkey "$work/$4.key" -CAcreateserial \
    -out "$1.pem" -days $days -extfile "$work/$1.ext" 2>/dev/null
}

authority ca "Velmora Test Authority"
authority stranger "Velmora Untrusted Test Authority"
cp "$work/ca.pem" ca.pem
leaf localhost localhost "DNS:localhost" ca
leaf revoked localhost "DNS:localhost" ca
leaf starttlsrevoked localhost "DNS:localhost" ca
leaf nolist localhost "DNS:localhost" ca "$unreachable_url"
leaf wrongname other.invalid "DNS:other.invalid" ca
leaf untrusted localhost "DNS:localhost" stranger

# The authority's list: openssl's "ca" keeps its record of issued and revoked certificates in an index file.
: > "$work/index.txt"
echo 01 > "$work/crlnumber"
cat > "$work/ca.cnf" <<CONF
[ca]
default_ca = test
[test]
database = $work/index.txt
crlnumber = $work/crlnumber
certificate = $work/ca.pem
private_key = $work/ca.key
default_md = sha256
default_crl_days = $days
CONF
for revoked in revoked starttlsrevoked; do
  openssl ca -config "$work/ca.cnf" -revoke $revoked.pem -crl_reason keyCompromise 2>/dev/null
done
openssl ca -config "$work/ca.cnf" -gencrl -out "$work/ca.crl.pem" 2>/dev/null
openssl crl -in "$work/ca.crl.pem" -outform DER -out ca.crl
