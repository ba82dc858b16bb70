#!/usr/bin/env bash
# Starts or stops one python3 service of the device side (mdns_peer.py,
# tcp_listener.py) in the device namespace, as a ctest fixture. The service
# takes the device's address first, then ARGS, and prints "ready" once it
# serves. Does nothing outside the test namespaces (the tests then skip).
#
#   device_service.sh start STATE_DIR SCRIPT [ARGS...]
#   device_service.sh stop STATE_DIR
set -u
state=$2
name=$(basename "$state")
mkdir -p "$state"

if [ -z "${VORN_NETNS_DEV:-}" ] || [ -z "${VORN_NETNS_DEV_ADDR:-}" ]; then
  echo "$name: no test namespaces (source scripts/netns.sh; netns_up): nothing started"
  exit 0
fi

case $1 in
  start)
    script=$3
    shift 3
    rm -f "$state/log"
    setsid ip netns exec "$VORN_NETNS_DEV" /usr/bin/python3 -u "$script" \
      "$VORN_NETNS_DEV_ADDR" "$@" </dev/null >"$state/log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
      grep -q '^ready' "$state/log" 2>/dev/null && exit 0
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "$name: did not start"; cat "$state/log"; exit 1
    ;;
  stop)
    [ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null
    rm -f "$state/pid"
    cat "$state/log" 2>/dev/null
    exit 0
    ;;
esac
