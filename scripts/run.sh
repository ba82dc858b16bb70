#!/usr/bin/env bash
# The run command: builds VORNConfig.exe if needed and runs it under Wine with
# the given arguments, e.g.  scripts/run.sh create /m
# By default the 64-bit build (the shipping program's sources and behaviour);
# with --x86 first, the shipping 32-bit build itself, under Wine's WoW64
# (through qemu-user here), e.g.  scripts/run.sh --x86 create /m
# With --ctl first, the console companion vornctl.exe instead, e.g.
#   scripts/run.sh --ctl status      scripts/run.sh --x86 --ctl detect --json
# Uses the project's own Wine prefix (build/wineprefix unless WINEPREFIX is
# set; never ~/.wine) and a private virtual display when DISPLAY is unset.
# When VORNConfig.exe (or vornctl set) has ended it prints what it left
# behind: the registrations in both registry views and ZIVORN.ini.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

preset=windows-x64
program=VORNConfig
while [ $# -gt 0 ]; do
  case $1 in
    --x86) preset=windows-x86 ;;
    --ctl) program=vornctl ;;
    *) break ;;
  esac
  shift
done

bash scripts/bootstrap.sh || exit 1
cmake --preset "$preset" >/dev/null || exit 1
cmake --build --preset "$preset" --target "$program" -j"$(nproc)" >/dev/null || exit 1

export VORN_BUILD_ROOT="$root/build"
# shellcheck source=scripts/wine-session.sh
source scripts/wine-session.sh

# As root, the program gets a network namespace of its own with only loopback,
# so that a Detect (or vornctl detect, probe) started here sends nothing onto
# this machine's network.
netns=
if [ "$(id -u)" -eq 0 ] && [ -z "${VORN_RUN_HOST_NETWORK:-}" ] && command -v ip >/dev/null; then
  netns="vornrun-$$"
  if ip netns add "$netns"; then
    ip -n "$netns" link set lo up || { ip netns delete "$netns"; netns=; }
  else
    netns=
  fi
fi
cleanup() {
  wine_session_stop
  if [ -n "$netns" ]; then ip netns delete "$netns" 2>/dev/null; fi
}
trap cleanup EXIT

wine_session_start "$netns"
exe="$root/build/$preset/$program.exe"
loader=$WINE_BIN
[ "$preset" = windows-x86 ] && loader=$WINE32_BIN
echo "== $program.exe $* ($preset)"
_wine_netns_exec "$loader" "$exe" "$@" </dev/null
status=$?
echo "== exit status $status"
# vornctl's reports are its output; only its writes leave something to show.
if [ "$program" = vornctl ] && [ "${1:-}" != set ]; then exit "$status"; fi

for view in 32 64; do
  for api in 04.04 05.00; do
    echo "== HKLM\\Software\\PassThruSupport.$api, $view-bit view"
    if found=$(_wine_netns_exec "$WINE_BIN" reg query "HKLM\\Software\\PassThruSupport.$api" /s \
      /reg:$view </dev/null 2>/dev/null); then
      printf '%s\n' "$found" | tr -d '\r' | sed '/^$/d'
    else
      echo "(none)"
    fi
  done
done
ini="$WINEPREFIX/drive_c/windows/ZIVORN.ini"
echo "== C:\\windows\\ZIVORN.ini"
if [ -f "$ini" ]; then tr -d '\r' <"$ini"; else echo "(none)"; fi
