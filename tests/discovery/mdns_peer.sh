#!/usr/bin/env bash
# Starts or stops tests/discovery/mdns_peer.py in the device namespace; the
# discovery tests' ctest fixture. Does nothing outside the test namespaces
# (the tests then skip).
#
#   mdns_peer.sh start|stop STATE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
state=$2
mkdir -p "$state"

if [ -z "${VORN_NETNS_DEV:-}" ] || [ -z "${VORN_NETNS_DEV_ADDR:-}" ]; then
  echo "mdns_peer: no test namespaces (source scripts/netns.sh; netns_up): nothing started"
  exit 0
fi

case $1 in
  start)
    rm -f "$state/log"
    setsid ip netns exec "$VORN_NETNS_DEV" /usr/bin/python3 -u "$here/mdns_peer.py" \
      "$VORN_NETNS_DEV_ADDR" </dev/null >"$state/log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
      grep -q '^ready' "$state/log" 2>/dev/null && exit 0
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "mdns_peer: did not start"; cat "$state/log"; exit 1
    ;;
  stop)
    [ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null
    rm -f "$state/pid"
    cat "$state/log" 2>/dev/null
    exit 0
    ;;
esac
