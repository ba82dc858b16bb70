#pragma once
// The device search on Windows Sockets: one mDNS question on every
// multicast-capable interface, then every response until the network is quiet.

#include <string_view>

#include "discovery/discovered_device.h"

namespace vorn {

// Blocks for at least `quietSeconds` after the questions are sent, and at most
// until kListeningCeiling. Returns one entry per response that carried an
// address, in order of arrival; none when Windows Sockets, the socket or a
// wait fails (then "\nWinsock err!\n" goes to standard output).
DiscoveredDevices QueryDevices(std::string_view serviceWord, int quietSeconds);

}  // namespace vorn
