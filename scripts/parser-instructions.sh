#!/usr/bin/env bash
# Instructions the mDNS response parser spends on one response, counted by
# callgrind on the benchmark corpora (tests/benchmarks/parser_corpus.h), beside
# a plain C-style reference walk over the same datagrams
# (tests/benchmarks/reference_walker.cpp). Built as shipped: optimised, no
# sanitizers, in a build folder of its own.
#
#   scripts/parser-instructions.sh [ROUNDS]     default 2000 rounds over each
#                                               corpus; VORN_BENCH_BUILD_DIR
#                                               overrides the build folder
#                                               (default build/bench)
set -euo pipefail
shopt -s inherit_errexit

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-2000}
build=${VORN_BENCH_BUILD_DIR:-$root/build/bench}

if ! command -v valgrind >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends valgrind >/dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target parser_instructions >/dev/null
driver=$build/tests/benchmarks/parser_instructions

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Instructions of one whole run of the driver: corpus parser rounds.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$driver" "$@" \
    >"$scratch/out" 2>"$scratch/err" || { cat "$scratch/err" >&2; return 1; }
  sed -n 's/.*Collected : \([0-9][0-9]*\).*/\1/p' "$scratch/err"
}

# Start-up and the agreement check cost the same in a run of no rounds; the
# difference is the parsing alone.
per_response() {  # corpus parser
  local base full responses
  base=$(instructions "$1" "$2" 0)
  full=$(instructions "$1" "$2" "$rounds")
  responses=$(cat "$scratch/out")
  awk -v b="$base" -v f="$full" -v n="$responses" -v r="$rounds" 'BEGIN { printf "%.1f", (f - b) / (n * r) }'
}

printf '%-8s %12s %12s %8s\n' corpus ours reference ratio
for corpus in single large; do
  ours=$(per_response "$corpus" ours)
  reference=$(per_response "$corpus" reference)
  awk -v c="$corpus" -v o="$ours" -v r="$reference" 'BEGIN { printf "%-8s %12.1f %12.1f %8.3f\n", c, o, r, o / r }'
done
echo "(instructions per response, callgrind, $rounds rounds)"
