#!/bin/bash
# Writes the updater tests' certificates into the folder $1, with the build
# machine's openssl (so that the test programs need no openssl command where
# they run, under Wine too): a test CA "ca" and a CA nobody trusts "rogue";
# server identities "trusted" (signed by ca for 127.0.0.1), "other" (signed by
# ca for another host) and "untrusted" (signed by rogue for 127.0.0.1). Each
# NAME gets NAME.pem and NAME.key. Written anew at every build, valid 30 days.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"

ca() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$1.key" -out "$1.pem" -days 30 -subj "/CN=Tabrix test $1" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
}

server() { # name ca common-name alt-names
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$4" > "$1.ext"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$1.key" -out "$1.csr" -subj "/CN=$3" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 30 \
    -out "$1.pem" -extfile "$1.ext" 2>/dev/null
}

ca ca
ca rogue
server trusted ca 127.0.0.1 IP:127.0.0.1,DNS:localhost
server other ca other.example DNS:other.example
server untrusted rogue 127.0.0.1 IP:127.0.0.1
