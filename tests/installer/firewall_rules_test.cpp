// The firewall rules the package adds for Detect, and the calls that add,
// replace and remove them, against a fake rule set that can refuse.

#include "installer/firewall_rules.h"

#include <gtest/gtest.h>

#include <map>

namespace vorn::installer {
namespace {

// A rule set by name, as the firewall keeps it; `refuse` answers every call
// (Wine's hnetcfg answers E_NOTIMPL).
class FakeFirewall final : public FirewallRules {
 public:
  std::int32_t Add(const FirewallRule& rule) override {
    // Recorded before the refusal, so that `calls` also counts the attempts that fail.
    calls.push_back("add " + rule.name);
    if (refuse != 0) return refuse;
    rules.emplace(rule.name, rule);
    return 0;
  }
  std::int32_t Remove(const std::string& name) override {
    calls.push_back("remove " + name);
    if (refuse != 0) return refuse;
    // Erases every rule of that name and reports success even if there was none, so a removal
    // ahead of the first add is no error.
    rules.erase(name);
    return 0;
  }

  // A multimap, because a plain map would drop a second rule of the same name and hide an add that
  // failed to replace the old one.
  std::multimap<std::string, FirewallRule> rules;
  std::vector<std::string> calls;
  std::int32_t refuse = 0;
};

constexpr char kDirectory[] = "C:\\Program Files\\Zandor Instruments\\VORN";

TEST(FirewallRules, OneInboundUdpRuleAProgramFromTheLocalSubnetInEveryProfile) {
  const std::vector<FirewallRule> rules = ProductFirewallRules(kDirectory);
  // Stops the test here, since the lines below index both rules.
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].application, std::string(kDirectory) + "\\VORNConfig.exe");
  EXPECT_EQ(rules[1].application, std::string(kDirectory) + "\\vornctl.exe");
  // Rules are removed by name, so a shared name would make the removal of one take the other too.
  EXPECT_NE(rules[0].name, rules[1].name);
  for (const FirewallRule& rule : rules) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(rule.name.rfind("VORN Config Utility", 0), 0u) << rule.name;
    EXPECT_EQ(rule.grouping, "VORN Config Utility");
    EXPECT_EQ(rule.protocol, 17) << "UDP";
    EXPECT_EQ(rule.localPorts, "*") << "the fallback port too";
    EXPECT_EQ(rule.remoteAddresses, "LocalSubnet");
    EXPECT_EQ(rule.profiles, 0x7fffffff) << "domain, private and public";
    EXPECT_TRUE(rule.inbound);
    EXPECT_TRUE(rule.allow);
    EXPECT_FALSE(rule.edgeTraversal);
    EXPECT_TRUE(rule.enabled);
  }
}

TEST(FirewallRules, AddingAgainReplacesAndRemovalTakesThemAll) {
  FakeFirewall firewall;
  const std::vector<FirewallRule> rules = ProductFirewallRules(kDirectory);
  EXPECT_TRUE(AddRules(firewall, rules).empty());
  // A repair or an upgrade from another folder.
  const std::vector<FirewallRule> moved = ProductFirewallRules("C:\\Tools\\VORN");
  EXPECT_TRUE(AddRules(firewall, moved).empty());
  // The folder changed but the names did not, so adding the moved rules must first have removed
  // the old ones; otherwise four would be here.
  ASSERT_EQ(firewall.rules.size(), 2u) << "no second rule of a name";
  for (const FirewallRule& rule : moved) {
    ASSERT_EQ(firewall.rules.count(rule.name), 1u);
    EXPECT_EQ(firewall.rules.find(rule.name)->second.application, rule.application);
  }
  // Given the rules of the first folder while those of the second are installed: the removal must
  // work by name alone.
  EXPECT_TRUE(RemoveRules(firewall, rules).empty());
  EXPECT_TRUE(firewall.rules.empty());
}

TEST(FirewallRules, ARefusedCallIsOneLineForEachRuleWithItsResult) {
  FakeFirewall firewall;
  // The value does not fit a positive 32-bit integer, so the cast makes it negative; the messages
  // below must still show it as eight hex digits.
  firewall.refuse = static_cast<std::int32_t>(0x80004001u);  // E_NOTIMPL
  const std::vector<FirewallRule> rules = ProductFirewallRules(kDirectory);
  const std::vector<std::string> added = AddRules(firewall, rules);
  // Two lines although four calls were refused: the failed removal before each add is not reported
  // by itself.
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0], "cannot add the firewall rule \"" + rules[0].name + "\": 0x80004001");
  const std::vector<std::string> removed = RemoveRules(firewall, rules);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[1], "cannot remove the firewall rule \"" + rules[1].name + "\": 0x80004001");
  // Adding makes a removal and an add for each of the two rules, which is 4 calls, and RemoveRules
  // makes 2 more. Stopping at the first refusal would give fewer.
  EXPECT_EQ(firewall.calls.size(), 6u) << "every rule is tried";
}

}  // namespace
}  // namespace vorn::installer
