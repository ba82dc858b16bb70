// The query bytes, name skipping and response parsing, over packets laid out
// field by field. Every parse reads from an exactly-sized heap copy, so that
// AddressSanitizer reports any read past the received bytes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/byte_cursor.h"
#include "discovery/dns_name.h"
#include "discovery/mdns_query.h"
#include "discovery/response_parser.h"
#include "tests/discovery/dns_packet_builder.h"
#include "tests/support/skip_dns_name.h"

namespace vorn::testing {
namespace {

// The received bytes, in a heap block of exactly their size.
class Received {
 public:
  // `size` may be smaller than the vector, which cuts the datagram there, but must not be larger,
  // since the copy takes `size` bytes from its front. An empty datagram still gets a one-byte
  // block.
  explicit Received(const std::vector<std::uint8_t>& bytes, std::size_t size)
      : size_(size), data_(new std::uint8_t[size == 0 ? 1 : size]) {
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), data_.get());
  }
  explicit Received(const std::vector<std::uint8_t>& bytes) : Received(bytes, bytes.size()) {}
  // Null for an empty datagram, so the spare byte allocated for it is never offered to the parser
  // as readable.
  const std::uint8_t* data() const { return size_ == 0 ? nullptr : data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  std::unique_ptr<std::uint8_t[]> data_;
};

// The heap copy is freed on return, so the result must not refer back into the datagram.
std::optional<DiscoveredDevice> Parse(const std::vector<std::uint8_t>& bytes, std::size_t size) {
  const Received received(bytes, size);
  return ParseResponse(received.data(), received.size());
}
std::optional<DiscoveredDevice> Parse(const DnsPacket& packet) { return Parse(packet.Bytes(), packet.Size()); }

TEST(BuildQuery, AsksForThePtrRecordsOfTheService) {
  // Twelve header bytes: identifier 0x1234, no flags, one question, no records. Then the labels
  // "_vantrel" (8), "_tcp" (4) and "local" (5), the root byte, type 12 (PTR) and class 1 (IN), 37
  // bytes in all. The leading underscore is BuildQuery's addition; the caller passes the bare
  // word.
  const std::vector<std::uint8_t> expected = {
      0x12, 0x34, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x5F, 0x76, 0x61, 0x6E, 0x74, 0x72,
      0x65, 0x6C, 0x04, 0x5F, 0x74, 0x63, 0x70, 0x05, 0x6C, 0x6F, 0x63, 0x61, 0x6C, 0x00, 0x00, 0x0C, 0x00, 0x01};
  EXPECT_EQ(BuildQuery("vantrel"), expected);
}

TEST(BuildQuery, ServiceWordMustFitOneLabel) {
  // With the underscore, 62 characters fill the 63 bytes a DNS label may hold. The packet is then
  // 12 header + 64 + 5 + 6 for the labels + 1 root + 4 type and class = 92 bytes, and the second
  // label starts at 12 + 64 = 76.
  const std::optional<std::vector<std::uint8_t>> longest = BuildQuery(std::string(62, 'w'));
  ASSERT_TRUE(longest);
  ASSERT_EQ(longest->size(), 92u);
  EXPECT_EQ((*longest)[12], 63);
  EXPECT_EQ((*longest)[76], 4);  // "_tcp" follows the 63-byte label
  // One character more would need a length byte of 64, which no longer reads as a label length, so
  // no query is built.
  EXPECT_FALSE(BuildQuery(std::string(63, 'w')));
}

TEST(SkipDnsName, OccupiedBytesAndFirstLabel) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // Bytes the name takes at the cursor, with a pointer counted as its own two; nullopt when the
    // name does not end within the data.
    std::optional<std::size_t> occupied;
    std::string label;  // starts as "before"
  };
  std::vector<std::uint8_t> longest = {63};
  longest.insert(longest.end(), 63, 'L');
  longest.push_back(0);
  // The 0xEE bytes lie behind the name and must not be counted: 3abc 2de 0 takes 4 + 3 + 1 = 8
  // bytes, and a label before a pointer 4 + 2 = 6. A root writes an empty label, while a bare
  // pointer leaves the text alone. A name that fails leaves it alone too, even after a complete
  // first label, so the text may be stored only once the end is found.
  const std::vector<Case> cases = {
      {"root only", {0, 0xEE}, 1, ""},
      {"labels to the root", {3, 'a', 'b', 'c', 2, 'd', 'e', 0, 0xEE}, 8, "abc"},
      {"label then pointer", {3, 'a', 'b', 'c', 0xC0, 0x0C, 0xEE}, 6, "abc"},
      {"pointer only", {0xC0, 0x0C, 0xEE}, 2, "before"},
      {"64 starts a pointer too", {0x40, 0x00, 0xEE}, 2, "before"},
      {"longest label", longest, 65, std::string(63, 'L')},
      {"nothing", {}, std::nullopt, "before"},
      {"label past the end", {3, 'a', 'b'}, std::nullopt, "before"},
      {"zero byte inside the label ends its text", {3, 'a', 0, 'c', 0}, 5, "a"},
      {"no end after a whole label", {3, 'a', 'b', 'c'}, std::nullopt, "before"},
      {"pointer cut in half", {2, 'a', 'b', 0xC0}, std::nullopt, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Received received(c.bytes);
    ByteCursor cursor(received.data(), received.size());
    std::string label = "before";
    EXPECT_EQ(SkipDnsName(cursor, &label), c.occupied);
    EXPECT_EQ(label, c.label);
    // A failed skip leaves the cursor where it was, at 0, so a caller never resumes in the middle
    // of a broken name.
    EXPECT_EQ(cursor.Offset(), c.occupied.value_or(0));
    // The first cursor has moved, so a fresh one is needed to show that passing no label changes
    // nothing in the count.
    ByteCursor again(received.data(), received.size());
    EXPECT_EQ(SkipDnsName(again, nullptr), c.occupied);
  }
}

struct ResponseCase {
  const char* what;
  DnsPacket packet;
  std::optional<DiscoveredDevice> expected;
};

// In these packets the first name starts at offset 12, right behind the header, so Pointer(12)
// refers to it. Where two pointers follow each other, the first ends a PTR target and the second
// is the owner name of the next record; RDLENGTH covers only the first.
std::vector<ResponseCase> ResponseCases() {
  const auto device = [](std::uint32_t address, std::string label) {
    return std::optional<DiscoveredDevice>(DiscoveredDevice{address, std::move(label)});
  };
  std::vector<ResponseCase> cases;
  cases.push_back({"question repeated, A record in the additional section",
                   TypicalResponse("VORN-0001", {10, 78, 0, 2}), device(Address(10, 78, 0, 2), "VORN-0001")});
  cases.push_back({"two A records: the second wins",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 2, 0, 0)
                       .Name("dev.local")
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 0, 0, 1})
                       .Pointer(12)
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 0, 0, 2}),
                   device(Address(10, 0, 0, 2), "")});
  // RDLENGTH 18 is the whole spelled-out target: 6 + 5 + 6 bytes of labels and the root.
  cases.push_back({"PTR target spelled out: its first label",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 2, 0, 0)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, 18)
                       .Name("unit7.rack.local")
                       .Name("unit7.local")
                       .RecordFields(kTypeA, 4)
                       .Raw({192, 168, 1, 7}),
                   device(Address(192, 168, 1, 7), "unit7")});
  // All three records are in the additional section, so PTR records count there as well as among
  // the answers. The second target is two bytes of pointer with no label of its own, and must not
  // blank out "first".
  cases.push_back({"PTR target only a pointer keeps the earlier label",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 0, 0, 3)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, 8)
                       .Label("first")
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypePtr, 2)
                       .Pointer(33)
                       .Pointer(33)
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 1, 1, 1}),
                   device(Address(10, 1, 1, 1), "first")});
  // The pointer leads to "_vantrel", so an expected label of "" shows that pointers are not
  // followed to find one.
  cases.push_back({"PTR target only a pointer and no earlier label: empty",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 2, 0, 0)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, 2)
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 1, 1, 2}),
                   device(Address(10, 1, 1, 2), "")});
  // The walk runs on from three answers into two additional records. The A record claims six
  // bytes, of which the first four are the address; the two 0xFF bytes behind them are ignored.
  cases.push_back({"the last labelled PTR decides; other types passed over",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 3, 0, 2)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, 6)
                       .Label("one")
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypePtr, 6)
                       .Label("two")
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypeTxt, 4)
                       .Raw({3, 'a', '=', 'b'})
                       .Pointer(12)
                       .RecordFields(kTypeSrv, 8)
                       .Raw({0, 0, 0, 0, 0x1B, 0x58})
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypeA, 6)
                       .Raw({10, 2, 2, 2, 0xFF, 0xFF}),
                   device(Address(10, 2, 2, 2), "two")});
  // Flags 0x0400 lack the top bit, 0x8000, that marks a response. The A record itself is whole, so
  // that bit alone must cause the rejection.
  cases.push_back({"QR clear: a query, no entry",
                   DnsPacket().Header(0x0400, 0, 1, 0, 0).Name("dev.local").RecordFields(kTypeA, 4).Raw({10, 0, 0, 9}),
                   std::nullopt});
  cases.push_back({"no A record: no entry",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 1, 0, 0)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, 6)
                       .Label("dev")
                       .Pointer(12),
                   std::nullopt});
  cases.push_back({"A record shorter than an address: no entry",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 2, 0, 0)
                       .Name("dev.local")
                       .RecordFields(kTypeA, 2)
                       .Raw({10, 0})
                       .Pointer(12)
                       .RecordFields(kTypeTxt, 4)
                       .Raw({0, 0, 9, 9}),
                   std::nullopt});
  // Eleven bytes, one short of the header, although the answer count is already readable.
  cases.push_back({"header cut short", DnsPacket().Raw({0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0}), std::nullopt});
  cases.push_back({"question count past the end",
                   DnsPacket().Header(kResponseFlags, 2, 0, 0, 0).Name("_vantrel._tcp.local").U16(kTypePtr).U16(1),
                   std::nullopt});
  cases.push_back({"record count past the end, no A record read",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 3, 0, 0)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, 6)
                       .Label("dev")
                       .Pointer(12),
                   std::nullopt});
  // The counts claim 3 * 65535 records and one is there. Running out of data ends the walk without
  // discarding the address already found.
  cases.push_back({"record count past the end after a whole A record",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 0xFFFF, 0xFFFF, 0xFFFF)
                       .Name("dev.local")
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 3, 3, 3}),
                   device(Address(10, 3, 3, 3), "")});
  // The four address bytes are present, but the record claims 40, so it is not whole and gives no
  // address.
  cases.push_back(
      {"A record's RDLENGTH past the end",
       DnsPacket().Header(kResponseFlags, 0, 1, 0, 0).Name("dev.local").RecordFields(kTypeA, 40).Raw({10, 4, 4, 4}),
       std::nullopt});
  cases.push_back({"owner label length past the end",
                   DnsPacket().Header(kResponseFlags, 0, 1, 0, 0).Raw({60, 'd', 'e', 'v'}), std::nullopt});
  cases.push_back({"a broken record ends the walk; whole ones before it count",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 4, 0, 0)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, 8)
                       .Label("whole")
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 5, 5, 5})
                       .Pointer(12)
                       .RecordFields(kTypePtr, 200)
                       .Label("broken")
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 6, 6, 6}),
                   device(Address(10, 5, 5, 5), "whole")});
  // The length byte 3 needs three bytes of text, but RDLENGTH leaves only two. The byte after them
  // belongs to the next record and must not be borrowed. Unlike a bad RDLENGTH this does not end
  // the walk: the next record still starts where RDLENGTH says, and its address counts.
  cases.push_back({"PTR target running past its own data leaves the label",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 3, 0, 0)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, 7)
                       .Label("kept")
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypePtr, 3)
                       .Raw({3, 'a', 'b'})
                       .Pointer(12)
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 7, 7, 7}),
                   device(Address(10, 7, 7, 7), "kept")});
  return cases;
}

TEST(ParseResponse, TableOfResponses) {
  for (const ResponseCase& c : ResponseCases()) {
    SCOPED_TRACE(c.what);
    const std::optional<DiscoveredDevice> parsed = Parse(c.packet);
    // Stops the table on a mismatch, so that past the next line both optionals are known to hold a
    // device.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (!parsed) continue;
    EXPECT_EQ(parsed->address, c.expected->address);
    EXPECT_EQ(parsed->label, c.expected->label);
  }
}

// A response cut anywhere before the end of its A record yields nothing (and
// reads nothing past the cut); cut after it, the address is there.
TEST(ParseResponse, EveryTruncation) {
  // The A record's data is the last thing in this packet, so even a cut of a single byte damages
  // the address. The label has been read by then, but a label alone makes no entry.
  const DnsPacket aLast = TypicalResponse("VORN-0001", {10, 78, 0, 2});
  for (std::size_t size = 0; size < aLast.Size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(Parse(aLast.Bytes(), size));
  }
  DnsPacket aFirst;
  aFirst.Header(kResponseFlags, 0, 2, 0, 0)
      .Name("dev.local")
      .RecordFields(kTypeA, 4)
      .Raw({10, 9, 9, 9})
      .Pointer(12)
      .RecordFields(kTypeTxt, 6)
      .Raw({5, 'x', '=', 'y', 'z', 'w'});
  // Header 12, "dev.local" 1 + 3 + 1 + 5 + 1 = 11, the fixed record fields 10, the address 4: the
  // A record is whole from 37 bytes on.
  const std::size_t aEnd = 12 + 11 + 10 + 4;
  // Includes the full size, 55. Each cut from 37 up to there falls in or around the TXT record,
  // which must not cost the address.
  for (std::size_t size = 0; size <= aFirst.Size(); ++size) {
    SCOPED_TRACE(size);
    const std::optional<DiscoveredDevice> parsed = Parse(aFirst.Bytes(), size);
    ASSERT_EQ(parsed.has_value(), size >= aEnd);
    if (parsed) {
      EXPECT_EQ(parsed->address, Address(10, 9, 9, 9));
    }
  }
}

}  // namespace
}  // namespace vorn::testing
