# Sourced by the run and test commands: a private Wine prefix, a persistent
# wineserver and, when no display is set, a private Xvfb.
#
#   wine_session_start [NETNS]   start (inside network namespace NETNS if given)
#   wine_session_keep_desktop EXE
#                                run EXE (tests/support/desktop_keeper) in the
#                                background for the whole session
#   wine_session_stop            stop the wineserver, then Xvfb
#   wine_test_session_start BUILD_ROOT
#                                the Windows tests' session: the network
#                                namespaces of netns.sh (without them the
#                                network tests skip; nothing is sent
#                                elsewhere), the session inside the program's
#                                side and the desktop keeper; all of it ends
#                                when the calling shell exits
#
# Honours WINEPREFIX (default: <build root>/wineprefix; never ~/.wine).

WINE_BIN=/usr/lib/wine/wine64
# The 32-bit loader (wine32:i386), run through qemu-user by binfmt_misc.
WINE32_BIN=/usr/lib/wine/wine
WINESERVER_BIN=/usr/lib/wine/wineserver
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"

_wine_netns_exec() {
  if [ -n "${_WINE_NETNS:-}" ]; then ip netns exec "$_WINE_NETNS" "$@"; else "$@"; fi
}

wine_session_start() {
  _WINE_NETNS=${1:-}
  : "${WINEPREFIX:=${VORN_BUILD_ROOT:?}/wineprefix}"
  export WINEPREFIX
  mkdir -p "$WINEPREFIX"

  _WINE_XVFB_PID=
  if [ -z "${DISPLAY:-}" ]; then
    local fifo; fifo=$(mktemp -u); mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
    _WINE_XVFB_PID=$!
    local number; read -r number <"$fifo"; rm -f "$fifo"
    export DISPLAY=":$number"
  fi

  # The first Wine process starts Wine's services, which keep its output
  # streams open: start them detached so that pipes (ctest, | tail) close.
  _wine_netns_exec "$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1
  _wine_netns_exec "$WINE_BIN" wineboot --init </dev/null >/dev/null 2>&1
  if [ ! -e "$WINEPREFIX/.vorn-ready" ]; then
    # Debian's Wine does not load the fonts of fonts-wine by itself.
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    # Unmanaged windows: without a window manager each close otherwise costs seconds.
    _wine_netns_exec "$WINE_BIN" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
      </dev/null >/dev/null 2>&1
    touch "$WINEPREFIX/.vorn-ready"
  fi
}

wine_session_keep_desktop() {
  # Wine ends its desktop process when no program is attached, and each later
  # program then waits about a second for a new one: keep one attached.
  _wine_netns_exec "$WINE_BIN" "$1" </dev/null >/dev/null 2>&1 &
}

wine_session_stop() {
  "$WINESERVER_BIN" -k >/dev/null 2>&1 || true
  "$WINESERVER_BIN" -w >/dev/null 2>&1 || true
  if [ -n "${_WINE_XVFB_PID:-}" ]; then
    kill "$_WINE_XVFB_PID" 2>/dev/null || true
    wait "$_WINE_XVFB_PID" 2>/dev/null || true
    _WINE_XVFB_PID=
  fi
}

wine_test_session_start() {
  # shellcheck source=scripts/netns.sh
  source "$(dirname "${BASH_SOURCE[0]}")/netns.sh"
  _WINE_TEST_NETNS=
  netns_up && _WINE_TEST_NETNS=$VORN_NETNS_PC
  trap _wine_test_session_stop EXIT
  wine_session_start "$_WINE_TEST_NETNS"
  wine_session_keep_desktop "$1/windows-x64/tests/support/wine_desktop_keeper.exe"
}

_wine_test_session_stop() {
  wine_session_stop
  if [ -n "$_WINE_TEST_NETNS" ]; then netns_down; fi
}
