# Sourced by the test command: two network namespaces joined by a veth pair,
# the program's side and a device's side, so that the discovery tests' mDNS
# traffic stays between them and never reaches a real network.
#
#   netns_up     create them; exports VORN_NETNS_PC, VORN_NETNS_DEV,
#                VORN_NETNS_PC_ADDR, VORN_NETNS_DEV_ADDR, and two addresses
#                whose packets never get an answer:
#                VORN_NETNS_SILENT_ADDR   in the device subnet, with a fixed
#                  neighbour entry for a hardware address no interface has:
#                  frames leave on the veth and the device side discards
#                  them (not for its address), so a connection attempt
#                  times out; no ARP wait makes it fail earlier
#                VORN_NETNS_UNROUTED_ADDR behind an "unreachable" route in
#                  the program's namespace: refused at once, never sent
#   netns_down   delete them
#
# Names come from VORN_NETNS_PC / VORN_NETNS_DEV, by default unique per run.
# The veth ends are created inside the namespaces, so their names never meet
# another run's.

netns_up() {
  local run="$$-${RANDOM}"
  export VORN_NETNS_PC=${VORN_NETNS_PC:-vorn-pc-$run}
  export VORN_NETNS_DEV=${VORN_NETNS_DEV:-vorn-dev-$run}
  export VORN_NETNS_PC_ADDR=10.78.0.1
  export VORN_NETNS_DEV_ADDR=10.78.0.2
  export VORN_NETNS_SILENT_ADDR=10.78.0.66
  export VORN_NETNS_UNROUTED_ADDR=10.78.9.1
  ip netns add "$VORN_NETNS_PC" || { _netns_forget; return 1; }
  ip netns add "$VORN_NETNS_DEV" || { ip netns del "$VORN_NETNS_PC"; _netns_forget; return 1; }
  ip -n "$VORN_NETNS_PC" link add vorn-pc type veth peer name vorn-dev netns "$VORN_NETNS_DEV" &&
    ip -n "$VORN_NETNS_PC" addr add "$VORN_NETNS_PC_ADDR/24" dev vorn-pc &&
    ip -n "$VORN_NETNS_DEV" addr add "$VORN_NETNS_DEV_ADDR/24" dev vorn-dev &&
    ip -n "$VORN_NETNS_PC" link set lo up &&
    ip -n "$VORN_NETNS_DEV" link set lo up &&
    ip -n "$VORN_NETNS_PC" link set vorn-pc up &&
    ip -n "$VORN_NETNS_DEV" link set vorn-dev up &&
    ip -n "$VORN_NETNS_PC" route add 224.0.0.0/4 dev vorn-pc &&
    ip -n "$VORN_NETNS_DEV" route add 224.0.0.0/4 dev vorn-dev &&
    ip -n "$VORN_NETNS_PC" neigh add "$VORN_NETNS_SILENT_ADDR" lladdr 02:00:00:00:00:66 dev vorn-pc nud permanent &&
    ip -n "$VORN_NETNS_PC" route add unreachable "$VORN_NETNS_UNROUTED_ADDR/32" ||
    { netns_down; _netns_forget; return 1; }
}

# Without namespaces the network tests must see no test network and skip.
_netns_forget() {
  unset VORN_NETNS_PC VORN_NETNS_DEV VORN_NETNS_PC_ADDR VORN_NETNS_DEV_ADDR VORN_NETNS_SILENT_ADDR \
    VORN_NETNS_UNROUTED_ADDR
}

netns_down() {
  [ -n "${VORN_NETNS_PC:-}" ] && ip netns del "$VORN_NETNS_PC" 2>/dev/null
  [ -n "${VORN_NETNS_DEV:-}" ] && ip netns del "$VORN_NETNS_DEV" 2>/dev/null
  return 0
}
