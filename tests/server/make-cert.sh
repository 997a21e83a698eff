#!/usr/bin/env bash
# Makes certificates for the test server at test time, and prints the fingerprints a client pins.
#
#   make-cert.sh self DIR [-k rsa|ec] [-n NAME] [-d DAYS]
#       DIR/NAME.crt and DIR/NAME.key: a self-signed server certificate (NAME defaults to "server").
#   make-cert.sh ca DIR [-k rsa|ec] [-n NAME] [-d DAYS]
#       DIR/ca.crt and DIR/ca.key: a test certificate authority (made once per DIR, reused afterwards);
#       DIR/NAME.crt and DIR/NAME.key: a server certificate signed by it; DIR/NAME-chain.crt: the server
#       certificate followed by the authority's (give it to the server to present the whole chain).
#   make-cert.sh fp CERT
#       prints "CERT <hex>" (SHA-256 of the DER certificate) and, for RSA and EC keys, "KEY <hex>"
#       (SHA-256 of the PKCS #1 RSAPublicKey DER, or of the uncompressed EC point 04||X||Y).
#
# Server certificates name localhost, 127.0.0.1 and ::1. Keys are P-256 for "ec", 2048-bit for "rsa".
set -euo pipefail

die() {
    echo "make-cert.sh: $*" >&2
    exit 2
}

usage() {
    sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

command -v openssl >/dev/null || die "openssl is not installed"

key_args() {
    case "$1" in
    rsa) echo "-newkey rsa:2048" ;;
    ec) echo "-newkey ec -pkeyopt ec_paramgen_curve:P-256" ;;
    *) die "unknown key type '$1' (rsa or ec)" ;;
    esac
}

upper_hex_sha256() {
    openssl dgst -sha256 -r | cut -d' ' -f1 | tr 'a-f' 'A-F'
}

fingerprints() {
    local crt=$1 pub text hex
    [ -r "$crt" ] || die "cannot read $crt"
    echo "CERT $(openssl x509 -in "$crt" -outform DER | upper_hex_sha256)"
    pub=$(openssl x509 -in "$crt" -noout -pubkey)
    text=$(printf '%s\n' "$pub" | openssl pkey -pubin -noout -text 2>/dev/null || true)
    case "$text" in
    *"Public-Key: ("*"Modulus"*)
        echo "KEY $(printf '%s\n' "$pub" | openssl rsa -pubin -RSAPublicKey_out -outform DER 2>/dev/null |
            upper_hex_sha256)"
        ;;
    *"pub:"*)
        # The point as openssl prints it: hex pairs after "pub:" up to the next field.
        hex=$(printf '%s\n' "$text" | awk '/^pub:/{on=1; next} /^[A-Za-z]/{on=0} on' | tr -d ' :\n')
        case "$hex" in
        04*) echo "KEY $(printf '%b' "$(printf '%s' "$hex" | sed 's/../\\x&/g')" | upper_hex_sha256)" ;;
        esac
        ;;
    esac
}

[ $# -ge 1 ] || usage
cmd=$1
shift
case "$cmd" in
fp)
    [ $# -eq 1 ] || usage
    fingerprints "$1"
    exit 0
    ;;
self | ca) ;;
*) usage ;;
esac

[ $# -ge 1 ] || usage
dir=$1
shift
kind=rsa
name=server
days=30
while [ $# -gt 0 ]; do
    case "$1" in
    -k) kind=${2:?}; shift 2 ;;
    -n) name=${2:?}; shift 2 ;;
    -d) days=${2:?}; shift 2 ;;
    *) usage ;;
    esac
done
case "$name" in
"" | */* | . | ..) die "NAME must be a plain file name" ;;
esac
case "$days" in
'' | *[!0-9]*) die "DAYS must be a whole number" ;;
esac

mkdir -p "$dir"
umask 077
san="subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1"
# shellcheck disable=SC2046 # key_args gives several words on purpose
if [ "$cmd" = self ]; then
    openssl req -x509 $(key_args "$kind") -noenc -keyout "$dir/$name.key" -out "$dir/$name.crt" \
        -days "$days" -subj "/CN=localhost/O=Pellanor test server" \
        -addext "$san" -addext "basicConstraints=critical,CA:FALSE" \
        -addext "keyUsage=critical,digitalSignature,keyEncipherment" \
        -addext "extendedKeyUsage=serverAuth" 2>/dev/null
else
    if [ ! -s "$dir/ca.crt" ] || [ ! -s "$dir/ca.key" ]; then
        openssl req -x509 $(key_args "$kind") -noenc -keyout "$dir/ca.key" -out "$dir/ca.crt" \
            -days "$days" -subj "/CN=Pellanor test CA" \
            -addext "basicConstraints=critical,CA:TRUE" \
            -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    fi
    ext=$(mktemp)
    trap 'rm -f "$ext" "$dir/$name.csr"' EXIT
    printf '%s\n' "$san" "basicConstraints=critical,CA:FALSE" \
        "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" >"$ext"
    openssl req -new $(key_args "$kind") -noenc -keyout "$dir/$name.key" -out "$dir/$name.csr" \
        -subj "/CN=localhost/O=Pellanor test server" 2>/dev/null
    openssl x509 -req -in "$dir/$name.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" \
        -set_serial "0x$(openssl rand -hex 8)" -days "$days" -extfile "$ext" -out "$dir/$name.crt" 2>/dev/null
    cat "$dir/$name.crt" "$dir/ca.crt" >"$dir/$name-chain.crt"
fi
chmod 644 "$dir/$name.crt"
[ "$cmd" = self ] || chmod 644 "$dir/ca.crt" "$dir/$name-chain.crt"
echo "$dir/$name.crt"
