// What Detect lists: each address once, in order of first arrival, as dotted text;
// and how long the search may listen.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "discovery/address_list.h"
#include "discovery/listening_window.h"
#include "tests/discovery/dns_packet_builder.h"

namespace vorn::testing {
namespace {

// Each entry gets the same label, so the outcome can depend only on the addresses; repeats and
// order stay as given.
DiscoveredDevices Devices(const std::vector<std::uint32_t>& addresses) {
  DiscoveredDevices devices;
  for (std::uint32_t address : addresses) devices.push_back({address, "label"});
  return devices;
}

TEST(UniqueAddresses, OrderOfFirstArrival) {
  // The last bytes are 3, 20 and 2, so arrival order is not numeric order. {b, a, b, c, a, c} must
  // give 20, 3, 2 and {c, b, a} must stay 2, 20, 3: sorting either way breaks at least one of
  // them.
  const std::uint32_t a = Address(10, 78, 0, 3), b = Address(10, 78, 0, 20), c = Address(10, 78, 0, 2);
  const struct {
    std::vector<std::uint32_t> arrived, listed;
  } cases[] = {
      {{}, {}}, {{a}, {a}}, {{a, a, a}, {a}}, {{b, a, b, c, a, c}, {b, a, c}}, {{c, b, a}, {c, b, a}},
  };
  for (const auto& c : cases) EXPECT_EQ(UniqueAddresses(Devices(c.arrived)), c.listed);
}

TEST(UniqueDevices, EachAddressWithItsFirstLabel) {
  const std::uint32_t a = Address(10, 78, 0, 3), b = Address(10, 78, 0, 20);
  const DiscoveredDevices arrived = {{b, "first-b"}, {a, "first-a"}, {b, "second-b"}, {a, ""}, {b, "third-b"}};
  const DiscoveredDevices expected = {{b, "first-b"}, {a, "first-a"}};
  const DiscoveredDevices unique = UniqueDevices(arrived);
  // A size mismatch has to stop the test here, because the loop indexes `expected` by the size of
  // `unique`.
  ASSERT_EQ(unique.size(), expected.size());
  for (std::size_t i = 0; i < unique.size(); ++i) {
    EXPECT_EQ(unique[i].address, expected[i].address) << i;
    EXPECT_EQ(unique[i].label, expected[i].label) << i;
  }
  EXPECT_TRUE(UniqueDevices({}).empty());
}

TEST(FormatIPv4, DottedTextInPacketOrder) {
  EXPECT_EQ(FormatIPv4(Address(10, 78, 0, 2)), "10.78.0.2");
  EXPECT_EQ(FormatIPv4(Address(192, 168, 1, 1)), "192.168.1.1");
  EXPECT_EQ(FormatIPv4(Address(0, 0, 0, 0)), "0.0.0.0");
  EXPECT_EQ(FormatIPv4(Address(255, 255, 255, 255)), "255.255.255.255");
}

TEST(NextListeningWait, QuietIntervalUnderTheCeiling) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  // The wait is the quiet interval, cut to what is left of 20 seconds: at 18999 ms a whole second
  // still fits, at 19400 ms only 600 ms remain. From 20000 ms on the result is nullopt, which is
  // distinct from the zero wait that a quiet interval of 0 yields.
  const struct {
    milliseconds elapsed;
    seconds quiet;
    std::optional<milliseconds> wait;
  } cases[] = {
      {milliseconds(0), seconds(1), milliseconds(1000)},    {milliseconds(18999), seconds(1), milliseconds(1000)},
      {milliseconds(19400), seconds(1), milliseconds(600)}, {milliseconds(20000), seconds(1), std::nullopt},
      {milliseconds(25000), seconds(1), std::nullopt},      {milliseconds(0), seconds(60), milliseconds(20000)},
      {milliseconds(0), seconds(0), milliseconds(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsed.count());
    EXPECT_EQ(NextListeningWait(c.elapsed, c.quiet), c.wait);
  }
}

}  // namespace
}  // namespace vorn::testing
