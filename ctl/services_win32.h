#pragma once
// vornctl's services on Windows: the device search (QueryDevices), the
// connection attempt (Windows Sockets) and the administrator check (the
// process token).

#include "ctl/services.h"

namespace vorn::ctl {

class WinsockDeviceSearch : public DeviceSearch {
 public:
  DiscoveredDevices Search(int quietSeconds) override;
};

class WinsockConnectionProbe : public ConnectionProbe {
 public:
  ProbeOutcome Probe(std::uint32_t networkOrderAddress, std::uint16_t port, std::chrono::milliseconds bound) override;
};

// Held when the token is a member of BUILTIN\Administrators and that
// membership is in force: under UAC an unelevated administrator's token
// holds it for denial only, and does not count.
class TokenAdminRights : public AdminRights {
 public:
  bool Held() override;
};

}  // namespace vorn::ctl
