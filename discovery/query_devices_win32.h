#pragma once
// The device search on Windows Sockets: one mDNS question on every
// multicast-capable interface, then every response until the network is quiet.

#include <cstdio>
#include <string_view>

#include "discovery/discovered_device.h"

namespace vorn {

// Blocks for at least `quietSeconds` after the questions are sent, and at most
// until kListeningCeiling. Returns one entry per response that carried an
// address, in order of arrival; none when Windows Sockets, the socket or a
// wait fails (then "\nWinsock err!\n" goes to `failureReport`: standard
// output for the dialog, standard error where standard output carries a
// report, as in vornctl).
DiscoveredDevices QueryDevices(std::string_view serviceWord, int quietSeconds, std::FILE* failureReport = stdout);

}  // namespace vorn
