#!/usr/bin/env bash
# Checks that the shipping build is reproducible: builds the windows-x86 preset
# a second time, from a copy of the sources in another folder, later, without
# ccache, and compares the SHA-256 of every shipped file with the build in
# BUILD_DIR (default build/windows-x86). Unsigned files are compared: a
# signature is made after the build (scripts/sign.sh).
#
#   scripts/reproducible.sh [BUILD_DIR]
#
# Prints the SHA-256 of each file from both builds; on a difference, the first
# differing bytes. Exits 1 when any file differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
first=$(realpath "${1:-$root/build/windows-x86}")
shipped=(VORNConfig.exe vornctl.exe VORNCustomActions.dll VORNConfig.msi)
for file in "${shipped[@]}"; do
  [ -f "$first/$file" ] || { echo "reproducible: $first/$file is missing: build the windows-x86 preset first" >&2; exit 2; }
done

# The date of the commit, from the checkout (the copy has no .git).
SOURCE_DATE_EPOCH=$(bash "$root/scripts/source-date-epoch.sh")
export SOURCE_DATE_EPOCH

# The sources as the checkout has them, uncommitted changes included, in a
# folder of another name and depth.
second_root=$root/build/reproducibility/second-source
rm -rf "$root/build/reproducibility"
mkdir -p "$second_root"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' path; do [ -e "$path" ] && printf '%s\0' "$path"; done |
  tar --null -T - -cf -) | tar -xf - -C "$second_root"

# No ccache: a cached object must not hide a difference the compiler makes.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export CCACHE_DISABLE=1
echo "reproducible: building windows-x86 again in $second_root/build/windows-x86"
(cd "$second_root" && cmake --preset windows-x86 >/dev/null &&
  cmake --build --preset windows-x86 -j"$(nproc)" >"$root/build/reproducibility/build.log" 2>&1) || {
  echo "reproducible: the second build failed; see build/reproducibility/build.log" >&2
  exit 1
}
second=$second_root/build/windows-x86

differ=0
for file in "${shipped[@]}"; do
  a=$(sha256sum <"$first/$file" | cut -d' ' -f1)
  b=$(sha256sum <"$second/$file" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "same     $a  $file"
  else
    differ=1
    echo "DIFFERS  $a  $file (first build)"
    echo "         $b  $file (second build)"
    echo "         $(cmp -l "$first/$file" "$second/$file" | wc -l) bytes differ; the first (offset, octal bytes):"
    cmp -l "$first/$file" "$second/$file" | head -8 | sed 's/^/           /'
  fi
done
# The programs are dated by the commit, not by either build's clock. (A build
# folder configured at an earlier commit keeps that commit's date until
# cmake configures it again.)
for build in "$first" "$second"; do
  for file in "${shipped[@]:0:3}"; do
    stamp=$(python3 - "$build/$file" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(4096)
header = struct.unpack_from("<I", data, 0x3C)[0]
print(struct.unpack_from("<I", data, header + 8)[0])
PY
)
    if [ "$stamp" != "$SOURCE_DATE_EPOCH" ]; then
      differ=1
      echo "DATED    $build/$file: PE timestamp $stamp, not the commit's $SOURCE_DATE_EPOCH"
    fi
  done
done
if [ "$differ" -ne 0 ]; then
  echo "reproducible: the second build is kept in $second for a closer look"
  exit 1
fi
rm -rf "$root/build/reproducibility"
echo "reproducible: all ${#shipped[@]} shipped files are identical"
