// The connection attempt under Wine, inside the test namespaces: a listener
// on the device's port (tests/discovery/tcp_listener.py), a closed port, an
// address that drops every packet and one behind an unreachable route
// (scripts/netns.sh). Nothing leaves the namespaces.

#include "discovery/tcp_probe_win32.h"

#include <gtest/gtest.h>

#include <chrono>

#include "settings/dotted_ipv4.h"
#include "tests/discovery/test_network_win32.h"
#include "tests/support/windows_status_printer.h"

namespace vorn::testing {
namespace {

using std::chrono::milliseconds;

constexpr std::uint16_t kListenerPort = 7000;  // the tcp_listener fixture's (tests/discovery/CMakeLists.txt)
// Must stay without a listener on the device address, or the refusal case would report Reachable.
constexpr std::uint16_t kClosedPort = 7001;

class TcpProbe : public InTestNetwork {
 protected:
  // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
  // checked here before going on.
  void SetUp() override {
    InTestNetwork::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_FALSE(network_.silentAddress.empty() || network_.unroutedAddress.empty())
        << "scripts/netns.sh gives VORN_NETNS_SILENT_ADDR and VORN_NETNS_UNROUTED_ADDR";
  }

  static std::uint32_t Address(const std::string& text) { return ParseDottedIPv4(text).value_or(0); }
};

TEST_F(TcpProbe, ListenerRefusalAndUnreachableAddress) {
  const struct {
    const char* title;
    std::string address;
    std::uint16_t port;
    ProbeResult result;
    int winsockError;
  } cases[] = {
      {"listener", network_.deviceAddress, kListenerPort, ProbeResult::Reachable, 0},
      {"closed port", network_.deviceAddress, kClosedPort, ProbeResult::Refused, 10061},
      {"unreachable route", network_.unroutedAddress, kListenerPort, ProbeResult::Unreachable, 10065},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto started = std::chrono::steady_clock::now();
    // The 5000 ms bound is far above what an answer inside the namespaces should take, so the
    // elapsed time tells an answer from a timeout.
    const ProbeOutcome outcome = ProbeTcp(Address(c.address), c.port, milliseconds(5000));
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    // Compared as words, so that a failure prints readable text for the result.
    EXPECT_EQ(ProbeResultWord(outcome.result), ProbeResultWord(c.result));
    EXPECT_EQ(outcome.winsockError, WindowsStatus(c.winsockError));
    EXPECT_LT(took, milliseconds(5000)) << "an answer, not the bound, ended the attempt";
  }
}

TEST_F(TcpProbe, SilentAddressTimesOutAtTheBound) {
  // Two bounds show that the argument sets the duration: 300 ms must take from 270 up to 2300 ms,
  // 1500 ms from 1350 up to 3500 ms. The tenth below allows for coarse timers, the two seconds
  // above for a slow machine.
  for (const milliseconds bound : {milliseconds(300), milliseconds(1500)}) {
    SCOPED_TRACE(bound.count());
    const auto started = std::chrono::steady_clock::now();
    const ProbeOutcome outcome = ProbeTcp(Address(network_.silentAddress), kListenerPort, bound);
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(ProbeResultWord(outcome.result), "timed out");
    EXPECT_GE(took, bound * 9 / 10);
    EXPECT_LT(took, bound + milliseconds(2000)) << "the bound ends the attempt";
  }
}

}  // namespace
}  // namespace vorn::testing
