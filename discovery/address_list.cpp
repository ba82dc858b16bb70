/*
 * Drops repeated answers through one shared walk, so that for the same list both selections match
 * index by index, and writes addresses as text.
 */
#include "discovery/address_list.h"

#include <cstring>
#include <unordered_set>

namespace vorn {

namespace {

// Calls `take` with each device whose address has not come before.
template <class Take>
void ForEachFirstArrival(const DiscoveredDevices& devices, Take take) {
  std::unordered_set<std::uint32_t> seen;
  seen.reserve(devices.size());
  for (const DiscoveredDevice& device : devices) {
    // The insertion reports whether the address was new: of answers A, B, A the third is passed
    // over, even if its label differs.
    if (seen.insert(device.address).second) take(device);
  }
}

}  // namespace

std::vector<std::uint32_t> UniqueAddresses(const DiscoveredDevices& devices) {
  std::vector<std::uint32_t> unique;
  ForEachFirstArrival(devices, [&](const DiscoveredDevice& device) { unique.push_back(device.address); });
  return unique;
}

DiscoveredDevices UniqueDevices(const DiscoveredDevices& devices) {
  DiscoveredDevices unique;
  ForEachFirstArrival(devices, [&](const DiscoveredDevice& device) { unique.push_back(device); });
  return unique;
}

std::string FormatIPv4(std::uint32_t networkOrderAddress) {
  std::uint8_t bytes[4];
  // Network order puts the first octet first in memory, so a plain copy gives the printing order
  // whatever the machine's own byte order.
  std::memcpy(bytes, &networkOrderAddress, sizeof bytes);
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (i != 0) text += '.';
    text += std::to_string(bytes[i]);
  }
  return text;
}

}  // namespace vorn
