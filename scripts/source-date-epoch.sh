#!/usr/bin/env bash
# Prints the time every build output is dated with, in seconds since 1970:
# SOURCE_DATE_EPOCH when it is set, else the time of the checkout's commit.
# The same commit then gives the same linker timestamps, cabinet file dates and
# package dates, wherever and whenever it is built.
set -euo pipefail
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  case $SOURCE_DATE_EPOCH in
    *[!0-9]*) echo "$0: SOURCE_DATE_EPOCH must be a number of seconds, not '$SOURCE_DATE_EPOCH'" >&2; exit 2 ;;
  esac
  echo "$SOURCE_DATE_EPOCH"
  exit 0
fi
root=$(cd "$(dirname "$0")/.." && pwd)
if ! git -C "$root" log -1 --format=%ct 2>/dev/null; then
  echo "$0: $root is no git checkout: set SOURCE_DATE_EPOCH" >&2
  exit 1
fi
