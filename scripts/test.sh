#!/usr/bin/env bash
# The test command: installs what is missing, builds the three presets and runs
# every test: the formatting check, the native unit tests (ASan/UBSan), the fuzzers of the DNS
# response parser, the PE header reader and the package's machine-state text for a bounded time, the signing and
# reproducibility checks of the release, and the Windows
# tests under Wine on a virtual display, inside a pair of network namespaces of
# their own (no test traffic leaves them).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh || exit 1

# The shipping 32-bit build first: the windows-x64 tests labelled x86 drive it.
for preset in native windows-x86 windows-x64; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null || exit 1
  cmake --build --preset "$preset" -j"$(nproc)" || exit 1
done

failures=0
summaries=()
passed_total=0
failed_total=0
reports=$root/build/test-reports
rm -rf "$reports"
mkdir -p "$reports"
run_ctest() {  # label, report name, ctest arguments... (--output-junit is added)
  local label=$1 report=$reports/$2.xml passed failed skipped; shift 2
  "$@" --output-junit "$report"
  local status=$?
  # The count comes from CTest's own report; a run without one counts as a failure.
  read -r passed failed skipped < <(python3 scripts/junit-count.py "$report")
  summaries+=("$label: $passed passed, $failed failed, $skipped skipped")
  passed_total=$((passed_total + passed))
  failed_total=$((failed_total + failed))
  [ "$status" -eq 0 ] || failures=$((failures + 1))
}

# A check that is one test: label, what its success says, command...
run_check() {
  local label=$1 passed_text=$2; shift 2
  if "$@"; then
    passed_total=$((passed_total + 1))
    summaries+=("$label: $passed_text")
  else
    failures=$((failures + 1))
    failed_total=$((failed_total + 1))
    summaries+=("$label: FAILED")
  fi
}

echo "== formatting"
run_check format "every C++ file as .clang-format has it (--fix formats)" bash scripts/check-format.sh

echo "== native tests"
run_ctest native native ctest --preset native -j"$(nproc)"

# The fuzzing budget (VORN_FUZZ_SECONDS, default 60 s) is shared: the PE
# header reader and the package's machine-state text have a handful of paths
# and get a quarter each, the DNS response parser the rest. Each target counts
# as one test: it ends on the first crash.
fuzz_budget=${VORN_FUZZ_SECONDS:-60}
pe_seconds=$((fuzz_budget / 4 > 0 ? fuzz_budget / 4 : 1))
state_seconds=$pe_seconds
parser_seconds=$((fuzz_budget - pe_seconds - state_seconds > 0 ? fuzz_budget - pe_seconds - state_seconds : 1))
for run in "response_parser $parser_seconds" "pe_machine $pe_seconds" "machine_state_text $state_seconds"; do
  read -r target seconds <<<"$run"
  echo "== fuzzing $target for $seconds s"
  run_check "fuzzing $target" "no crash in $seconds s" bash scripts/fuzz.sh "$seconds" "$target"
done

# The release: signed files that verify, and a shipping build that a second
# build, elsewhere and later, reproduces byte for byte.
echo "== signing"
run_check signing "every file of both releases signed and verified, tampered copies refused" \
  bash scripts/check-signing.sh build/windows-x86 build/windows-x64
# Windows Installer's rules that Wine's msiexec does not enforce, read from
# both packages' tables.
echo "== package tables"
run_check "package tables" "both packages keep the Windows Installer rules checked" \
  /usr/bin/python3 scripts/check-package.py build/windows-x86/VORNConfig.msi build/windows-x64/VORNConfig.msi
echo "== hardening of the shipped images"
run_check hardening "ASLR, DEP, high-entropy ASLR (64-bit), Terminal-Server-aware programs, relocations, KnownDLL imports only" \
  python3 scripts/check-hardening.py build/windows-x86 build/windows-x64
echo "== reproducibility of the shipping build"
run_check reproducible "a second windows-x86 build gives the same shipped files" bash scripts/reproducible.sh

echo "== Windows tests under Wine"
export VORN_BUILD_ROOT="$root/build"
# A fresh prefix for every run, so no test sees what an earlier run left.
export WINEPREFIX="$root/build/test-wineprefix"
rm -rf "$WINEPREFIX"
# shellcheck source=scripts/wine-session.sh
source scripts/wine-session.sh
wine_test_session_start "$root/build"
run_ctest windows-x64 windows-x64 _wine_netns_exec ctest --preset windows-x64 -LE x86
echo "== the shipping 32-bit VORNConfig.exe under Wine's WoW64 (qemu-user)"
start=$SECONDS
run_ctest "windows-x86 (the shipping build)" windows-x86 _wine_netns_exec ctest --preset windows-x64 -L x86
echo "32-bit part: $((SECONDS - start)) s"

echo "== summary"
printf '%s\n' "${summaries[@]}"
echo "tests: $passed_total passed, $failed_total failed"
[ "$failures" -eq 0 ]
