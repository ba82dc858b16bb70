#!/usr/bin/env bash
# Builds the mDNS response parser's libFuzzer target with clang in a build
# folder of its own and runs it for a bounded time; fails on a crash.
#
#   scripts/fuzz.sh [SECONDS]     default 60; VORN_FUZZ_BUILD_DIR overrides
#                                 the build folder (default build-fuzz)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${VORN_FUZZ_BUILD_DIR:-$root/build-fuzz}

# The project itself, with clang, the sanitizers and the fuzzers' hooks.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVORN_FUZZ=ON -DVORN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target response_parser_fuzzer >/dev/null

# New inputs go to a scratch corpus; the committed seeds stay as they are.
work=$build/corpus
mkdir -p "$work"
cd "$build"
exec ./tests/fuzz/response_parser_fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -print_final_stats=1 "$work" "$root/tests/fuzz/corpus"
