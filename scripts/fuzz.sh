#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and
# runs one of them for a bounded time; fails on a crash.
#
#   scripts/fuzz.sh [SECONDS [TARGET]]   default 60 s; TARGET is one of
#                                        --list, default response_parser
#   scripts/fuzz.sh --list               the targets, one a line
#
# VORN_FUZZ_BUILD_DIR overrides the build folder (default build-fuzz). Each
# target's committed seeds are in tests/fuzz/corpus/TARGET.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
targets=(response_parser pe_machine machine_state_text)
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
seconds=${1:-60}
target=${2:-response_parser}
build=${VORN_FUZZ_BUILD_DIR:-$root/build-fuzz}
if ! printf '%s\n' "${targets[@]}" | grep -qx "$target"; then
  echo "fuzz.sh: no target $target (targets: ${targets[*]})" >&2
  exit 2
fi
# libFuzzer reads 0 as "no limit".
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz.sh: SECONDS must be a whole number of at least 1" >&2
  exit 2
fi

# The project itself, with clang, the sanitizers and the fuzzers' hooks.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVORN_FUZZ=ON -DVORN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target "${target}_fuzzer" >/dev/null

# New inputs go to a scratch corpus; the committed seeds stay as they are.
work=$build/corpus/$target
mkdir -p "$work"
cd "$build"
exec "./tests/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -print_final_stats=1 "$work" "$root/tests/fuzz/corpus/$target"
