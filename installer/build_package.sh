#!/usr/bin/env bash
# Builds the Windows Installer package from VORNConfig.wxs with wixl.
#
#   build_package.sh ARCH VERSION PROGRAM_DIR CUSTOM_ACTIONS_DLL OUTPUT
#
# ARCH is x86 or x64. The build (target msi), the package tests (an older
# version of the same package) and scripts/sign.sh (the signed programs) all
# build through here.
#
# The package is reproducible: the same programs, version and architecture give
# the same bytes. wixl 0.101 cannot be told the date or the package code, so
# it runs at the build date (scripts/source-date-epoch.sh) under faketime, and
# the package code is then set from the package's inputs; the cabinet dates
# its files from copies dated the same way.
set -euo pipefail
if [ $# -ne 5 ]; then
  echo "usage: $0 x86|x64 VERSION PROGRAM_DIR CUSTOM_ACTIONS_DLL OUTPUT" >&2
  exit 2
fi
arch=$1 version=$2 programs=$3 actions=$4 output=$5
here=$(cd "$(dirname "$0")" && pwd)
case $arch in x86 | x64) ;; *) echo "$0: unknown architecture $arch" >&2; exit 2 ;; esac

epoch=$(bash "$here/../scripts/source-date-epoch.sh")
# Frozen at the build date (UTC): wixl writes it as the package's creation and
# save time.
at_build_date() { TZ=UTC faketime -f "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" "$@"; }

# The packaged files as copies dated at the build date: the cabinet keeps each
# file's modification time.
files="$output.files"
rm -rf "$files"
mkdir -p "$files"
cp "$programs/VORNConfig.exe" "$programs/vornctl.exe" "$files/"
cp "$actions" "$files/VORNCustomActions.dll"
touch -d "@$epoch" "$files"/*

# The ProductCode follows from the version and the architecture, so that each
# version gets a new one (major upgrades need that) and a rebuild the same.
# The package code names these exact bytes: it follows from everything the
# package is made of.
read -r product_code package_code < <(python3 - "$version" "$arch" "$here/VORNConfig.wxs" "$0" "$files"/* <<'PY'
import hashlib, sys, uuid
upgrade_code = uuid.UUID("5C3E9A17-4D2B-4F86-B0E1-7A9C2D4F6B38")
version, arch, *inputs = sys.argv[1:]
product = uuid.uuid5(upgrade_code, f"ProductCode {version} {arch}")
contents = hashlib.sha256(str(product).encode())
for path in inputs:
    contents.update(hashlib.sha256(open(path, "rb").read()).digest())
package = uuid.uuid5(upgrade_code, "PackageCode " + contents.hexdigest())
print(f"{{{str(product).upper()}}}", f"{{{str(package).upper()}}}")
PY
)
[ -n "${package_code:-}" ] || { echo "$0: no product or package code" >&2; exit 1; }

partial="$output.partial"
rm -f "$partial"
# wixl finds sources only by relative paths (an absolute one fails its look-up),
# and takes the architecture from -a alone (it ignores Package/@Platform).
relative=$(realpath --relative-to="$PWD" "$files")
at_build_date wixl -a "$arch" -D Arch="$arch" -D Version="$version" -D ProductCode="$product_code" \
  -D ProgramDir="$relative" -D CustomActions="$relative/VORNCustomActions.dll" -o "$partial" "$here/VORNConfig.wxs"

# wixl 0.101 writes every custom action that is not deferred as an immediate
# one. Make the rollback actions ones: a function of a DLL in the Binary table (1), run
# from the script (0x400) on rollback (0x100), without impersonation (0x800).
for rollback in UndoInstall UndoRemoval UndoFirewallRules UndoFirewallRemoval; do
  at_build_date msibuild "$partial" -q "UPDATE \`CustomAction\` SET \`Type\` = 3329 WHERE \`Action\` = '$rollback'"
done
# It also drops UpgradeVersion/@IncludeMaximum: the older-version search takes
# the same version too (min and max inclusive, 0x100 | 0x200). Attributes is
# part of the row's key, so the row is written anew.
older=$(msiinfo export "$partial" Upgrade | tr -d '\r' | awk -F'\t' '$7 == "OLDERVERSIONDETECTED" { print $1 " " $2 " " $3 }')
read -r code minimum maximum <<<"$older"
at_build_date msibuild "$partial" -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'OLDERVERSIONDETECTED'" \
  -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$code', '$minimum', '$maximum', 768, 'OLDERVERSIONDETECTED')"
# It leaves a property without a value out of SecureCustomProperties: ADDRESS
# must reach the install's server side on Windows also when msiexec was
# started by a user who is not an administrator.
secure=$(msiinfo export "$partial" Property | awk -F'\t' '$1 == "SecureCustomProperties" { print $2 }')
at_build_date msibuild "$partial" \
  -q "UPDATE \`Property\` SET \`Value\` = '${secure:+$secure;}ADDRESS' WHERE \`Property\` = 'SecureCustomProperties'"
# The package code in place of wixl's random one; the other fields as wixl wrote them.
suminfo() { msiinfo suminfo "$partial" | sed -n "s/^$1: //p"; }
at_build_date msibuild "$partial" -s "$(suminfo Subject)" "$(suminfo Author)" "$(suminfo Template)" "$package_code"
rm -rf "$files"
mv -f "$partial" "$output"
