#!/usr/bin/env bash
# Builds the Windows Installer package from VORNConfig.wxs with wixl.
#
#   build_package.sh ARCH VERSION PROGRAM_DIR CUSTOM_ACTIONS_DLL OUTPUT
#
# ARCH is x86 or x64. The build (target msi) and the package tests (an older
# version of the same package) both build through here.
set -euo pipefail
if [ $# -ne 5 ]; then
  echo "usage: $0 x86|x64 VERSION PROGRAM_DIR CUSTOM_ACTIONS_DLL OUTPUT" >&2
  exit 2
fi
arch=$1 version=$2 programs=$3 actions=$4 output=$5
here=$(cd "$(dirname "$0")" && pwd)
case $arch in x86 | x64) ;; *) echo "$0: unknown architecture $arch" >&2; exit 2 ;; esac

# wixl finds sources only by relative paths (an absolute one fails its look-up).
programs=$(realpath --relative-to="$PWD" "$programs")
actions=$(realpath --relative-to="$PWD" "$actions")

partial="$output.partial"
rm -f "$partial"
# wixl takes the architecture from -a alone (it ignores Package/@Platform).
wixl -a "$arch" -D Arch="$arch" -D Version="$version" -D ProgramDir="$programs" \
  -D CustomActions="$actions" -o "$partial" "$here/VORNConfig.wxs"

# wixl 0.101 writes every custom action that is not deferred as an immediate
# one. Make the rollback action one: a function of a DLL in the Binary table (1), run
# from the script (0x400) on rollback (0x100), without impersonation (0x800).
msibuild "$partial" -q "UPDATE \`CustomAction\` SET \`Type\` = 3329 WHERE \`Action\` = 'UndoInstall'"
# It also drops UpgradeVersion/@IncludeMaximum: the older-version search takes
# the same version too (min and max inclusive, 0x100 | 0x200). Attributes is
# part of the row's key, so the row is written anew.
older=$(msiinfo export "$partial" Upgrade | tr -d '\r' | awk -F'\t' '$7 == "OLDERVERSIONDETECTED" { print $1 " " $2 " " $3 }')
read -r code minimum maximum <<<"$older"
msibuild "$partial" -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'OLDERVERSIONDETECTED'" \
  -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$code', '$minimum', '$maximum', 768, 'OLDERVERSIONDETECTED')"
# It leaves a property without a value out of SecureCustomProperties: ADDRESS
# must reach the install's server side on Windows also when msiexec was
# started by a user who is not an administrator.
secure=$(msiinfo export "$partial" Property | awk -F'\t' '$1 == "SecureCustomProperties" { print $2 }')
msibuild "$partial" \
  -q "UPDATE \`Property\` SET \`Value\` = '${secure:+$secure;}ADDRESS' WHERE \`Property\` = 'SecureCustomProperties'"
mv -f "$partial" "$output"
