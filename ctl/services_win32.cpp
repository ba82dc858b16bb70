#include "ctl/services_win32.h"

#include <windows.h>

#include <cstdio>

#include "discovery/mdns_query.h"
#include "discovery/query_devices_win32.h"
#include "discovery/tcp_probe_win32.h"

namespace vorn::ctl {
namespace {

// The Administrators group's SID, freed with the object.
class AdministratorsSid {
 public:
  AdministratorsSid() {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &sid_)) {
      sid_ = nullptr;
    }
  }
  ~AdministratorsSid() {
    if (sid_ != nullptr) FreeSid(sid_);
  }
  AdministratorsSid(const AdministratorsSid&) = delete;
  AdministratorsSid& operator=(const AdministratorsSid&) = delete;

  PSID Get() const { return sid_; }

 private:
  PSID sid_ = nullptr;
};

}  // namespace

DiscoveredDevices WinsockDeviceSearch::Search(int quietSeconds) {
  // Standard output carries the report: a search failure goes to standard error.
  return QueryDevices(kDeviceServiceWord, quietSeconds, stderr);
}

ProbeOutcome WinsockConnectionProbe::Probe(std::uint32_t networkOrderAddress, std::uint16_t port,
                                           std::chrono::milliseconds bound) {
  return ProbeTcp(networkOrderAddress, port, bound);
}

bool TokenAdminRights::Held() {
  const AdministratorsSid administrators;
  BOOL member = FALSE;
  return administrators.Get() != nullptr && CheckTokenMembership(nullptr, administrators.Get(), &member) && member;
}

}  // namespace vorn::ctl
