#pragma once
// One answer to the device search.

#include <cstdint>
#include <string>
#include <vector>

#include "base/windows_status.h"

namespace vorn {

struct DiscoveredDevice {
  // IPv4 address as the packet carried it: network byte order in memory, the
  // layout of in_addr.s_addr.
  std::uint32_t address = 0;
  // First label of the answer's service instance name; at most 63 characters.
  std::string label;
};

// In order of arrival.
using DiscoveredDevices = std::vector<DiscoveredDevice>;

// What a search gives: the answers, or the Windows Sockets error that ended
// it, so that a failed search is never mistaken for a quiet network.
struct [[nodiscard]] SearchOutcome {
  DiscoveredDevices devices;
  WindowsStatus winsockError;  // success: the search ran to its end

  bool Failed() const { return !winsockError.ok(); }
};

}  // namespace vorn
