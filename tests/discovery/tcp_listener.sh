#!/usr/bin/env bash
# Starts or stops tests/discovery/tcp_listener.py on the device's port
# (VORN_NETNS_DEV_ADDR:7000) in the device namespace; the probe tests' ctest
# fixture. Does nothing outside the test namespaces (the tests then skip).
#
#   tcp_listener.sh start|stop STATE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
state=$2
port=7000
mkdir -p "$state"

if [ -z "${VORN_NETNS_DEV:-}" ] || [ -z "${VORN_NETNS_DEV_ADDR:-}" ]; then
  echo "tcp_listener: no test namespaces (source scripts/netns.sh; netns_up): nothing started"
  exit 0
fi

case $1 in
  start)
    rm -f "$state/log"
    setsid ip netns exec "$VORN_NETNS_DEV" /usr/bin/python3 -u "$here/tcp_listener.py" \
      "$VORN_NETNS_DEV_ADDR" "$port" </dev/null >"$state/log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
      grep -q '^ready' "$state/log" 2>/dev/null && exit 0
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "tcp_listener: did not start"; cat "$state/log"; exit 1
    ;;
  stop)
    [ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null
    rm -f "$state/pid"
    cat "$state/log" 2>/dev/null
    exit 0
    ;;
esac
