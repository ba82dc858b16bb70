#!/usr/bin/env bash
# Photographs every dialog of the program under Wine on a virtual display:
# writes <build root>/screenshots/*.png (build root: $VORN_BUILD_ROOT, default
# build/). The settings dialogs and the About box come from the dialog
# showcase; the main dialog is VORNConfig.exe itself after its start-up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export VORN_BUILD_ROOT=${VORN_BUILD_ROOT:-$root/build}
build=$VORN_BUILD_ROOT/windows-x64
out=$VORN_BUILD_ROOT/screenshots
mkdir -p "$out"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset windows-x64 -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target dialog_showcase VORNConfig >/dev/null
showcase=$(find "$build" -name dialog_showcase.exe -print -quit)
program=$build/VORNConfig.exe

# shellcheck source=scripts/wine-session.sh
source "$root/scripts/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start

# Waits for the window titled $1 and saves it as $2.
shoot() {
  local caption=$1 file=$2 window=
  for _ in $(seq 100); do
    window=$(xwininfo -root -tree | awk -v name="\"$caption\":" 'index($0, name) {print $1; exit}')
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "screenshots: no window \"$caption\"" >&2
    return 1
  fi
  sleep 0.5  # let the dialog finish painting
  local x y w h
  read -r x y w h < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  /usr/bin/import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$file"
  echo "screenshots: $out/$file"
}

# Template id and the caption that names its window.
dialogs=(
  "137:Logging Configuration"
  "138:Pin Switching Configuration"
  "100:About"
)
fifo=$(mktemp -u)
mkfifo "$fifo"
for entry in "${dialogs[@]}"; do
  id=${entry%%:*}
  # The showcase closes its dialog when its standard input ends.
  "$WINE_BIN" "$showcase" "$id" <"$fifo" >/dev/null 2>&1 &
  pid=$!
  exec 3>"$fifo"
  shoot "${entry#*:}" "dialog-$id.png" || true
  exec 3>&-
  wait "$pid" || true
done
rm -f "$fifo"

# The main dialog as a user first sees it: the installer's fresh registration.
"$WINE_BIN" "$program" create </dev/null >/dev/null 2>&1 &
pid=$!
shoot "VORN Config Utility" "dialog-102.png" || true
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
