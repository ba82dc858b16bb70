#pragma once
// The firewall's rule set through Windows Firewall's COM interface
// (INetFwPolicy2 and INetFwRules), for the package's custom actions.

#include <cstdint>
#include <string>

#include "installer/firewall_rules.h"

struct INetFwRules;

namespace vorn::installer {

class Win32FirewallRules final : public FirewallRules {
 public:
  // Starts COM on this thread and connects to the firewall's policy.
  Win32FirewallRules();
  ~Win32FirewallRules() override;
  Win32FirewallRules(const Win32FirewallRules&) = delete;
  Win32FirewallRules& operator=(const Win32FirewallRules&) = delete;

  // The result of connecting: below 0 when there is no rule set to work on,
  // and every call then answers with it.
  std::int32_t Connection() const { return connection_; }

  std::int32_t Add(const FirewallRule& rule) override;
  std::int32_t Remove(const std::string& name) override;

 private:
  bool comStarted_ = false;
  std::int32_t connection_ = 0;
  INetFwRules* rules_ = nullptr;
};

}  // namespace vorn::installer
