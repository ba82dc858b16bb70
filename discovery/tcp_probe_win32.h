#pragma once
// The connection attempt on Windows Sockets: non-blocking connect, then one
// wait of at most the bound. Nothing is sent; the connection is closed at once.

#include <chrono>
#include <cstdint>

#include "discovery/tcp_probe.h"

namespace vorn {

// `networkOrderAddress` as ParseDottedIPv4 gives it. A failure of Windows
// Sockets itself (start-up, socket) counts as unreachable, with its error.
ProbeOutcome ProbeTcp(std::uint32_t networkOrderAddress, std::uint16_t port, std::chrono::milliseconds bound);

}  // namespace vorn
