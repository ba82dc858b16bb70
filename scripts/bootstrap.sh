#!/usr/bin/env bash
# Installs everything the builds and tests need from Debian's packages, and
# sets up the route that runs the shipping 32-bit program here.
# Idempotent: does nothing when every package and setting is already there.
#
# The 32-bit route: this kernel refuses 32-bit code, so Debian's 32-bit Wine
# loader (wine32:i386) runs under qemu-user through a binfmt_misc entry, in an
# ordinary 64-bit prefix that then gets its WoW64 layer. qemu comes from
# bookworm-backports: bookworm's own 7.2 takes about a minute per 32-bit Wine
# process (it treats Wine's fixed-address mappings as hints).
set -euo pipefail

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
as_root() { "${sudo_cmd[@]}" "$@"; }

packages=(
  cmake g++ make clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev
  clang-format valgrind libcli11-dev nlohmann-json3-dev wixl msitools
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 wine32:i386 fonts-wine xvfb x11-utils imagemagick
  iproute2 python3 python3-zeroconf python3-pefile python3-jsonschema faketime openssl
)
# osslsigncode: bookworm's 2.5 is old; backports carry 2.9.
backports_packages=(qemu-user osslsigncode)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

updated=
apt_update() {
  [ -n "$updated" ] && return 0
  as_root apt-get update -qq
  updated=1
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi

sources=/etc/apt/sources.list.d/debian.sources
backports_list=/etc/apt/sources.list.d/debian-backports.sources
if [ ! -e "$backports_list" ] && ! grep -qs 'bookworm-backports' /etc/apt/sources.list.d/* /etc/apt/sources.list; then
  # A copy of the main Debian stanza, for the backports suite.
  awk -v RS= -v ORS='\n\n' '/Suites:[^\n]*bookworm( |$|\n)/ && !/security/ {
      sub(/Suites:[^\n]*/, "Suites: bookworm-backports"); print; exit }' "$sources" |
    as_root tee "$backports_list" >/dev/null
fi

# Installs those of the named packages that are missing: install_missing [-t SUITE] PACKAGE...
install_missing() {
  local suite=() missing=() p
  if [ "$1" = -t ]; then suite=(-t "$2"); shift 2; fi
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  ((${#missing[@]})) || return 0
  echo "bootstrap: installing ${missing[*]}${suite[1]:+ from ${suite[1]}}"
  apt_update
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends \
    "${suite[@]}" "${missing[@]}" >/dev/null
}
install_missing "${packages[@]}"
install_missing -t bookworm-backports "${backports_packages[@]}"

# i386 ELF through qemu: the standard magic and mask of qemu's binfmt script.
binfmt=/proc/sys/fs/binfmt_misc
mountpoint -q "$binfmt" || as_root mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-i386" ]; then
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386:PF" | as_root tee "$binfmt/register" >/dev/null
fi
