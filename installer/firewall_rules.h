#pragma once
// The inbound firewall rules the package adds so that Detect's mDNS answers
// reach the installed programs: one a program, each allowing UDP on any local
// port from the local subnet in every profile, without edge traversal. The
// Windows binding (INetFwPolicy2) is firewall_rules_win32.h; the tests use a
// fake.

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::installer {

// Windows' own names and numbers (icftypes.h), kept portable.
inline constexpr int kProtocolUdp = 17;
inline constexpr char kAnyLocalPort[] = "*";
inline constexpr char kLocalSubnet[] = "LocalSubnet";
inline constexpr std::int32_t kAllProfiles = 0x7fffffff;

struct FirewallRule {
  std::string name;
  std::string description;
  std::string application;  // the program's full path
  std::string grouping;
  int protocol = kProtocolUdp;
  std::string localPorts = kAnyLocalPort;
  std::string remoteAddresses = kLocalSubnet;
  std::int32_t profiles = kAllProfiles;
  bool inbound = true;
  bool allow = true;
  bool edgeTraversal = false;
  bool enabled = true;
};

// The package's rules for the programs installed in `directory`.
std::vector<FirewallRule> ProductFirewallRules(const std::string& directory);

// The firewall's rule set. A result is Windows' HRESULT (0 or more: done).
class FirewallRules {
 public:
  virtual ~FirewallRules() = default;
  [[nodiscard]] virtual std::int32_t Add(const FirewallRule& rule) = 0;
  // Removes the rule of that name; one that is not there is no failure.
  [[nodiscard]] virtual std::int32_t Remove(const std::string& name) = 0;
};

// Adds the rules, each in place of a rule of its name (a repair or an
// upgrade adds them again). One line for each rule that could not be added.
std::vector<std::string> AddRules(FirewallRules& firewall, const std::vector<FirewallRule>& rules);
// Removes the rules of these names. One line for each that could not be removed.
std::vector<std::string> RemoveRules(FirewallRules& firewall, const std::vector<FirewallRule>& rules);

// "0x80004001" for a result.
std::string ResultText(std::int32_t result);

}  // namespace vorn::installer
