#pragma once
// The addresses that Detect offers: each once, as dotted text.

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/discovered_device.h"

namespace vorn {

// The devices' addresses with repeats dropped, in order of first arrival.
std::vector<std::uint32_t> UniqueAddresses(const DiscoveredDevices& devices);
// The same selection with each address's first answer whole (its label too).
DiscoveredDevices UniqueDevices(const DiscoveredDevices& devices);

// "a.b.c.d" for an address in network byte order (as inet_ntoa gives it).
std::string FormatIPv4(std::uint32_t networkOrderAddress);

}  // namespace vorn
