#!/usr/bin/env bash
# The signing test: makes a throwaway CA and code-signing certificate with
# openssl, makes a release of the given Windows builds with scripts/sign.sh and
# checks every signed file with osslsigncode verify against that CA. A copy
# with one byte changed, and the release checked against another CA, must both
# fail. Without a certificate the release is unsigned and says so in one line.
# No time-stamping server is reachable here: the test signs without one.
#
#   scripts/check-signing.sh BUILD_DIR...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR..." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "check-signing: FAIL: $*"; failures=$((failures + 1)); }

# A CA and a code-signing certificate it issued, in a PKCS#12 file with a
# password that needs quoting.
password='throwaway pass; $not a variable'
make_ca() {  # NAME
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 7 -subj "/CN=$1" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout "$work/$1.key" -out "$work/$1.pem" 2>/dev/null
}
make_ca test-root
make_ca other-root
openssl req -newkey rsa:2048 -nodes -sha256 -subj "/O=Zandor Instruments/CN=Zandor Instruments test signer" \
  -keyout "$work/signer.key" -out "$work/signer.csr" 2>/dev/null
printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature extendedKeyUsage=codeSigning \
  >"$work/signer.ext"
openssl x509 -req -sha256 -days 7 -in "$work/signer.csr" -CA "$work/test-root.pem" -CAkey "$work/test-root.key" \
  -CAcreateserial -extfile "$work/signer.ext" -out "$work/signer.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -certfile "$work/test-root.pem" \
  -passout "pass:$password" -out "$work/signer.p12"

verify() {  # FILE [CA]: osslsigncode's verdict, its output in FILE.<CA>.verify
  local ca=${2:-$work/test-root.pem}
  osslsigncode verify -CAfile "$ca" -in "$1" >"$1.$(basename "$ca" .pem).verify" 2>&1
}

# Flips one byte of a copy of FILE that the signature covers: in a program,
# one in the middle (inside its sections, before the signature at the end);
# in a package, one of the product name in the string pool.
tampered_copy() {  # FILE COPY
  local offset
  case $1 in
    *.msi) offset=$(grep -obUa 'VORN Config Utility' "$1" | head -1 | cut -d: -f1) ;;
    *) offset=$(($(stat -c %s "$1") / 2)) ;;
  esac
  python3 - "$1" "$2" "$offset" <<'PY'
import sys
source, copy, offset = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = bytearray(open(source, "rb").read())
data[offset] ^= 0x01
open(copy, "wb").write(data)
PY
}

# Without a certificate: unsigned, one line saying so, and the same files as
# the build (the package made again from them is the build's, byte for byte).
env -u VORN_SIGN_PKCS12 -u VORN_SIGN_PASSWORD bash "$root/scripts/sign.sh" "$work/unsigned" "$@" \
  >"$work/unsigned.out" 2>"$work/unsigned.err" || fail "sign.sh without a certificate failed: $(cat "$work/unsigned.err")"
if [ "$(wc -l <"$work/unsigned.out")" -ne 1 ] || ! grep -q UNSIGNED "$work/unsigned.out"; then
  fail "without a certificate sign.sh must say UNSIGNED in one line, said: $(cat "$work/unsigned.out")"
fi
for build in "$@"; do
  arch=$(sed -n 's/^arch=//p' "$build/package.env")
  for file in VORNConfig.exe vornctl.exe VORNCustomActions.dll VORNConfig.msi; do
    cmp -s "$build/$file" "$work/unsigned/$arch/$file" || fail "unsigned $arch/$file differs from the build's"
    if verify "$work/unsigned/$arch/$file"; then fail "unsigned $arch/$file passed verification"; fi
  done
done

# With the certificate.
VORN_SIGN_PKCS12=$work/signer.p12 VORN_SIGN_PASSWORD=$password \
  bash "$root/scripts/sign.sh" "$work/release" "$@" >"$work/signed.out" 2>"$work/signed.err" ||
  fail "sign.sh failed: $(cat "$work/signed.err")"
cat "$work/signed.out"
signed=0
for build in "$@"; do
  arch=$(sed -n 's/^arch=//p' "$build/package.env")
  for file in VORNConfig.exe vornctl.exe VORNCustomActions.dll VORNConfig.msi; do
    path=$work/release/$arch/$file
    if ! verify "$path"; then
      fail "$arch/$file does not verify:"
      cat "$path.test-root.verify"
      continue
    fi
    report=$path.test-root.verify
    grep -q 'Signature verification: ok' "$report" || fail "$arch/$file: no 'Signature verification: ok'"
    grep -qi 'digest algorithm *: *SHA256' "$report" || fail "$arch/$file: not signed with SHA-256"
    grep -q 'CN=Zandor Instruments test signer' "$report" || fail "$arch/$file: not signed by the test signer"
    if verify "$path" "$work/other-root.pem"; then fail "$arch/$file verified against a CA that did not issue its certificate"; fi
    tampered_copy "$path" "$work/tampered-$arch-$file"
    if verify "$work/tampered-$arch-$file"; then
      fail "$arch/$file with one byte changed still verified"
    elif ! grep -q MISMATCH "$work/tampered-$arch-$file.test-root.verify"; then
      fail "$arch/$file with one byte changed failed, but not on its digest"
    fi
    signed=$((signed + 1))
  done
  # The package carries the signed programs.
  mkdir -p "$work/extracted-$arch"
  (cd "$work/extracted-$arch" && msiextract "$work/release/$arch/VORNConfig.msi" >/dev/null)
  for program in VORNConfig.exe vornctl.exe; do
    inside=$(find "$work/extracted-$arch" -name "$program" -print -quit)
    if [ -z "$inside" ]; then
      fail "$arch/VORNConfig.msi has no $program"
    elif ! cmp -s "$inside" "$work/release/$arch/$program"; then
      fail "$arch/VORNConfig.msi carries another $program than the signed one"
    fi
  done
done
(cd "$work/release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the release"

echo "check-signing: osslsigncode verify of $(basename "$1")'s VORNConfig.exe:"
sed 's/^/  /' "$work/release/$(sed -n 's/^arch=//p' "$1/package.env")/VORNConfig.exe.test-root.verify"
echo "check-signing: $signed files signed and verified, $failures failures"
[ "$failures" -eq 0 ]
