/*
 * Builds one rule for each of the two installed programs and applies a rule list to whatever
 * FirewallRules binding the caller passes in. The same list serves adding and removing, because
 * removal goes by the rule's name alone. A failed rule does not stop the loop; its line joins the
 * returned problems, so an empty result means that no rule failed.
 */
#include "installer/firewall_rules.h"

#include <cstdio>

#include "base/ignore_result.h"

namespace vorn::installer {
namespace {

constexpr char kProductName[] = "VORN Config Utility";

}  // namespace

std::vector<FirewallRule> ProductFirewallRules(const std::string& directory) {
  std::vector<FirewallRule> rules;
  for (const char* program : {"VORNConfig.exe", "vornctl.exe"}) {
    FirewallRule rule;
    // Later replacement and removal find the rule by this name, so a change to its form would
    // leave rules added under the old form in place.
    rule.name = std::string(kProductName) + " (" + program + ")";
    rule.description = "Lets the VORN devices' mDNS answers reach " + std::string(program) + " (Detect)";
    rule.application = directory + "\\" + program;
    rule.grouping = kProductName;
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::vector<std::string> AddRules(FirewallRules& firewall, const std::vector<FirewallRule>& rules) {
  std::vector<std::string> problems;
  for (const FirewallRule& rule : rules) {
    // A failure here shows again in the addition that follows.
    IgnoreResult(firewall.Remove(rule.name), "the rule it replaces may not be there");
    const std::int32_t result = firewall.Add(rule);
    if (result < 0) problems.push_back("cannot add the firewall rule \"" + rule.name + "\": " + ResultText(result));
  }
  return problems;
}

std::vector<std::string> RemoveRules(FirewallRules& firewall, const std::vector<FirewallRule>& rules) {
  std::vector<std::string> problems;
  for (const FirewallRule& rule : rules) {
    const std::int32_t result = firewall.Remove(rule.name);
    if (result < 0) problems.push_back("cannot remove the firewall rule \"" + rule.name + "\": " + ResultText(result));
  }
  return problems;
}

std::string ResultText(std::int32_t result) {
  char text[16];
  // The cast through uint32_t keeps a negative result to eight digits where long is wider:
  // -2147467263 prints as 0x80004001.
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(static_cast<std::uint32_t>(result)));
  return text;
}

}  // namespace vorn::installer
