#!/usr/bin/env bash
# Makes a release from Windows builds: signs VORNConfig.exe, vornctl.exe and
# the custom action DLL, packages the signed files into VORNConfig.msi and
# signs the package (Authenticode, SHA-256, osslsigncode).
#
#   scripts/sign.sh OUTPUT_DIR BUILD_DIR...
#
# Writes OUTPUT_DIR/<arch>/ (x86, x64) for each build folder, and
# OUTPUT_DIR/SHA256SUMS. The certificate comes from the environment, never
# from the repository:
#   VORN_SIGN_PKCS12         the PKCS#12 file: key, certificate and its chain
#   VORN_SIGN_PASSWORD       its password (or VORN_SIGN_PASSWORD_FILE, a file
#                            holding it)
#   VORN_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamping server, so
#                            that signatures outlive the certificate
# Without VORN_SIGN_PKCS12 the release is made unsigned and says so in one line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: $0 OUTPUT_DIR BUILD_DIR..." >&2
  exit 2
fi
out=$1
shift
programs=(VORNConfig.exe vornctl.exe VORNCustomActions.dll)

signing=
if [ -n "${VORN_SIGN_PKCS12:-}" ]; then
  [ -r "$VORN_SIGN_PKCS12" ] || { echo "sign: cannot read VORN_SIGN_PKCS12 ($VORN_SIGN_PKCS12)" >&2; exit 2; }
  signing=1
  private=$(mktemp -d)
  trap 'rm -rf "$private"' EXIT
  # The password reaches osslsigncode through a file only this user reads:
  # on its command line any process could see it.
  password_file=$private/password
  if [ -n "${VORN_SIGN_PASSWORD_FILE:-}" ]; then
    password_file=$VORN_SIGN_PASSWORD_FILE
  else
    (umask 077 && printf '%s' "${VORN_SIGN_PASSWORD:-}" >"$password_file")
  fi
fi

sign() {  # FILE: signed in place
  local options=(-pkcs12 "$VORN_SIGN_PKCS12" -readpass "$password_file" -h sha256 -n "VORN Config Utility")
  if [ -n "${VORN_SIGN_TIMESTAMP_URL:-}" ]; then options+=(-ts "$VORN_SIGN_TIMESTAMP_URL"); fi
  rm -f "$1.signed"
  if ! osslsigncode sign "${options[@]}" -in "$1" -out "$1.signed" >"$1.sign.log" 2>&1; then
    cat "$1.sign.log" >&2
    echo "sign: signing $1 failed" >&2
    exit 1
  fi
  rm -f "$1.sign.log"
  mv -f "$1.signed" "$1"
}

mkdir -p "$out"
rm -f "$out/SHA256SUMS"
for build in "$@"; do
  [ -f "$build/package.env" ] || { echo "sign: $build is no Windows build folder (no package.env)" >&2; exit 2; }
  arch=$(sed -n 's/^arch=//p' "$build/package.env")
  version=$(sed -n 's/^version=//p' "$build/package.env")
  dir=$out/$arch
  rm -rf "$dir"
  mkdir -p "$dir"
  for program in "${programs[@]}"; do
    cp "$build/$program" "$dir/"
    if [ -n "$signing" ]; then sign "$dir/$program"; fi
  done
  # The package carries the signed programs, so it is built again from them.
  bash "$root/installer/build_package.sh" "$arch" "$version" "$dir" "$dir/VORNCustomActions.dll" \
    "$dir/VORNConfig.msi"
  if [ -n "$signing" ]; then sign "$dir/VORNConfig.msi"; fi
  (cd "$out" && sha256sum "$arch"/* >>SHA256SUMS)
done

if [ -n "$signing" ]; then
  echo "sign: $out holds the signed release (SHA-256 Authenticode${VORN_SIGN_TIMESTAMP_URL:+, time-stamped})"
else
  echo "sign: UNSIGNED release in $out: VORN_SIGN_PKCS12 is not set"
fi
