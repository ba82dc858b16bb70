// QueryDevices under Wine, in the test namespaces, against a real responder
// (python3-zeroconf) and against crafted datagrams from the device side.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/address_list.h"
#include "discovery/mdns_query.h"
#include "discovery/query_devices_win32.h"
#include "tests/discovery/dns_packet_builder.h"
#include "tests/discovery/test_network_win32.h"

namespace vorn::testing {
namespace {

struct Entry {
  std::string address;
  std::string label;
  bool operator==(const Entry& other) const { return address == other.address && label == other.label; }
};

void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.address << " '" << entry.label << "'"; }

std::vector<Entry> Search() {
  std::vector<Entry> entries;
  const SearchOutcome search = QueryDevices("vantrel", 1);
  EXPECT_FALSE(search.Failed()) << "Windows Sockets error " << search.winsockError.code();
  for (const DiscoveredDevice& device : search.devices) {
    entries.push_back({FormatIPv4(device.address), device.label});
  }
  return entries;
}

using QueryDevicesTest = TestNetworkTest;

// The question as it reaches the device side: exactly once on the one
// multicast interface, byte for byte.
TEST_F(QueryDevicesTest, NothingAnswersAfterOneQueryOnTheWire) {
  EXPECT_TRUE(Search().empty());
  EXPECT_EQ(Peer("queries"), "ok 1 123400000001000000000000085f76616e7472656c045f746370056c6f63616c00000c0001");
}

// Any datagram restarts the quiet wait, a query included: a response that
// comes two quiet intervals after the search began is still heard when the
// datagrams before it were never a whole interval apart.
TEST_F(QueryDevicesTest, EveryDatagramRestartsTheQuietWait) {
  const DnsPacket query =
      DnsPacket().Raw({0x12, 0x34, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}).Name("_other._tcp.local").U16(12).U16(1);
  const DnsPacket pause;
  ArmCrafted("multicast", {pause, query, pause, query, pause, query, pause, TypicalResponse("late", {10, 78, 0, 30})});
  EXPECT_EQ(Search(), (std::vector<Entry>{{"10.78.0.30", "late"}}));
}

TEST_F(QueryDevicesTest, RealResponderAnswers) {
  StartResponder("VORN-0001", "10.78.0.2");
  const std::vector<Entry> entries = Search();
  ASSERT_FALSE(entries.empty());
  for (const Entry& entry : entries) EXPECT_EQ(entry, (Entry{"10.78.0.2", "VORN-0001"}));
}

// Every response that carries an address is an entry, in order of arrival;
// queries and malformed datagrams are not, and do not stop the search.
TEST_F(QueryDevicesTest, CraftedMulticastDatagrams) {
  std::vector<DnsPacket> datagrams;
  datagrams.push_back(TypicalResponse("alpha", {10, 78, 0, 3}));
  datagrams.push_back(DnsPacket()
                          .Raw({0x12, 0x34, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0})
                          .Name("_vantrel._tcp.local")
                          .U16(12)
                          .U16(1));  // someone else's query
  const std::vector<std::uint8_t> whole = TypicalResponse("cut", {10, 78, 0, 66}).Bytes();
  DnsPacket cut;
  for (std::size_t i = 0; i + 2 < whole.size(); ++i) cut.U8(whole[i]);
  datagrams.push_back(cut);  // ends inside its A record
  datagrams.push_back(DnsPacket().Header(kResponseFlags, 0, 1, 0, 0).Raw({60, 'x'}));
  datagrams.push_back(DnsPacket().Raw({0xFF}));
  datagrams.push_back(DnsPacket()
                          .Header(kResponseFlags, 0, 2, 0, 0)
                          .Name("beta.local")
                          .RecordFields(kTypeA, 4)
                          .Raw({10, 78, 0, 9})
                          .Pointer(12)
                          .RecordFields(kTypeA, 4)
                          .Raw({10, 78, 0, 20}));
  datagrams.push_back(TypicalResponse("alpha", {10, 78, 0, 3}));
  DnsPacket oversized;  // arrives cut to the packet buffer; the A record lies before the cut
  oversized.Header(kResponseFlags, 0, 2, 0, 0)
      .Name("gamma.local")
      .RecordFields(kTypeA, 4)
      .Raw({10, 78, 0, 4})
      .Pointer(12)
      .RecordFields(kTypeTxt, 3000);
  for (int i = 0; i < 3000; ++i) oversized.U8('t');
  datagrams.push_back(oversized);
  datagrams.push_back(DnsPacket()
                          .Header(kResponseFlags, 0, 1, 0, 0)
                          .Name("_vantrel._tcp.local")
                          .RecordFields(12, 2)
                          .Pointer(12));  // no A
  ArmCrafted("multicast", datagrams);

  const std::vector<Entry> expected = {
      {"10.78.0.3", "alpha"}, {"10.78.0.20", ""}, {"10.78.0.3", "alpha"}, {"10.78.0.4", ""}};
  EXPECT_EQ(Search(), expected);
  EXPECT_EQ(Peer("quiet"), "ok played=1");
}

TEST_F(QueryDevicesTest, UnicastAnswerToPort5353) {
  ArmCrafted("unicast", {TypicalResponse("delta", {10, 78, 0, 5})});
  EXPECT_EQ(Search(), (std::vector<Entry>{{"10.78.0.5", "delta"}}));
}

// With 5353 taken the search asks from a port of the system's choosing, and
// a responder answers there by unicast.
TEST_F(QueryDevicesTest, PortHeldElsewhereAnswerComesByUnicast) {
  const MdnsPortHolder holder;
  ASSERT_TRUE(holder.Held());
  ArmCrafted("unicast", {TypicalResponse("epsilon", {10, 78, 0, 8})});
  EXPECT_EQ(Search(), (std::vector<Entry>{{"10.78.0.8", "epsilon"}}));
}

TEST_F(QueryDevicesTest, ServiceWordTooLongSendsNothing) {
  ArmCrafted("multicast", {TypicalResponse("never", {10, 78, 0, 6})});
  const SearchOutcome search = QueryDevices(std::string(kMaxServiceWordLength + 1, 'w'), 1);
  EXPECT_TRUE(search.devices.empty());
  EXPECT_FALSE(search.Failed()) << "nothing to ask is not a failure";
  EXPECT_EQ(Peer("quiet"), "ok played=0");
}

}  // namespace
}  // namespace vorn::testing
