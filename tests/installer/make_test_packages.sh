#!/usr/bin/env bash
# The packages the package tests install beside the one under test, built from
# the same source and build folder:
#   VORNConfig-previous-ARCH.msi  the same package with a lower version
#   VORNConfig-rebuilt-ARCH.msi   the same package built again: same version,
#                                 another product code
#   VORNConfig-failing-ARCH.msi   the package with one more deferred action
#                                 after all of its own that fails, so that the
#                                 install rolls back
#
#   make_test_packages.sh ARCH VERSION BUILD_DIR OUTPUT_DIR
set -euo pipefail
arch=$1 version=$2 build=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"

# One step below VERSION (major.minor): the minor number less one, or the
# major number less one with the highest minor.
major=${version%%.*} minor=${version#*.}
minor=$((10#${minor%%.*}))
if [ "$minor" -gt 0 ]; then previous="$major.$((minor - 1))"; else previous="$((major - 1)).255"; fi
bash "$here/../../installer/build_package.sh" "$arch" "$previous" "$build" "$build/VORNCustomActions.dll" \
  "$out/VORNConfig-previous-$arch.msi"

bash "$here/../../installer/build_package.sh" "$arch" "$version" "$build" "$build/VORNCustomActions.dll" \
  "$out/VORNConfig-rebuilt-$arch.msi"

failing="$out/VORNConfig-failing-$arch.msi"
cp "$build/VORNConfig.msi" "$failing.partial"
# An exe run from the system folder (34), deferred (0x400): cmd ends with 1.
msibuild "$failing.partial" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('FailAfterOwnActions', 1058, 'SystemFolder', '\"[SystemFolder]cmd.exe\" /c exit 1')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('FailAfterOwnActions', 'NOT Installed', 4060)"
mv -f "$failing.partial" "$failing"

# VORNConfig-hooked-ARCH.msi: the package with two hooks that only a test's
# properties switch on:
#   FAILREMOVAL=1          a removal fails after all of its own actions (3420),
#                          so that it rolls back;
#   HANGINGPROGRAM=PATH    the install runs PATH as it runs its own programs,
#                          after them (4035), with a wait of 2 s.
hooked="$out/VORNConfig-hooked-$arch.msi"
cp "$build/VORNConfig.msi" "$hooked.partial"
# 51: sets a property (the deferred action's CustomActionData); 3073: a
# function of the package's DLL (1), deferred (0x400), as the system (0x800).
msibuild "$hooked.partial" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('FailRemoval', 1058, 'SystemFolder', '\"[SystemFolder]cmd.exe\" /c exit 1')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('FailRemoval', 'REMOVE~=\"ALL\" AND FAILREMOVAL', 3420)" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('SetRunHangingProgram', 51, 'RunHangingProgram', '2 \"[HANGINGPROGRAM]\"')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('SetRunHangingProgram', 'HANGINGPROGRAM', 1025)" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('RunHangingProgram', 3073, 'CustomActions', 'RunProgram')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('RunHangingProgram', 'HANGINGPROGRAM', 4035)"
mv -f "$hooked.partial" "$hooked"
