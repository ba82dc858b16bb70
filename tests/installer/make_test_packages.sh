#!/usr/bin/env bash
# The packages the package tests install beside the one under test, built from
# the same sources:
#   VORNConfig-previous-ARCH.msi  an older version: the same sources built a
#                                 second time (older-build-ARCH/) with the
#                                 project's version lowered, so its programs
#                                 are other files with a lower version
#                                 resource, as a released one's are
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
# The minor number keeps its width ("3.04" gives "3.03").
major=${version%%.*} minor_text=${version#*.}
minor_text=${minor_text%%.*} minor=$((10#${minor_text%%.*}))
if [ "$minor" -gt 0 ]; then
  printf -v previous '%s.%0*d' "$major" "${#minor_text}" $((minor - 1))
else
  previous="$((major - 1)).255"
fi
# Only the package's targets, with the build's own toolchain, unoptimised and
# each library as one translation unit (a unity build): the programs only have
# to be other files with a lower version, and this way they compile in less
# than half the time file by file takes (52 s against 120 s for the 64-bit
# one on two cores). It also keeps two helpers of one name out of a library.
# ccache (when there) makes a second run cheap.
root=$(cd "$here/../.." && pwd)
older="$out/older-build-$arch"
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$toolchain" ] || { echo "$0: no toolchain in $build/CMakeCache.txt" >&2; exit 1; }
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
echo "make_test_packages: building version $previous in $older"
cmake -S "$root" -B "$older" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE= \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 -DVORN_BUILD_TESTS=OFF -DCMAKE_PROJECT_VORNConfig_INCLUDE="$here/older_version.cmake" \
  -DVORN_OLDER_VERSION="$previous" "${launcher[@]}" >"$older.log" 2>&1 &&
  nice -n 10 cmake --build "$older" --target msi -j"$(nproc)" >>"$older.log" 2>&1 || {
  echo "$0: the older version's build failed; see $older.log" >&2
  tail -20 "$older.log" >&2
  exit 1
}
cp "$older/VORNConfig.msi" "$out/VORNConfig-previous-$arch.msi"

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
