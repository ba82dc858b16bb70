#pragma once
// The device search on Windows Sockets: one mDNS question on every
// multicast-capable interface, then every response until the network is quiet.

#include <string_view>

#include "discovery/discovered_device.h"

namespace vorn {

// Blocks for at least `quietSeconds` after the questions are sent, and at most
// until kListeningCeiling. Gives one entry per response that carried an
// address, in order of arrival; or, when Windows Sockets, the socket or a
// wait fails, no device and the Windows Sockets error. Each caller reports a
// failure its own way.
SearchOutcome QueryDevices(std::string_view serviceWord, int quietSeconds);

}  // namespace vorn
