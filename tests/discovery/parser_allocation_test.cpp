// ParseResponse allocates nothing while it walks a datagram: the one
// allocation it may make is the result's label text, when that outgrows the
// string's own buffer. Counted by replacing the global allocation functions
// in this test program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "discovery/response_parser.h"
#include "tests/discovery/dns_packet_builder.h"

namespace {

// Counts for the whole program, the test framework and packet building included, so it means
// something only between a reset and a read with nothing else in between. It is a plain integer,
// good for one thread.
std::size_t allocations = 0;

}  // namespace

// The default array form calls this one, so new[] is counted too. A request for zero bytes asks
// malloc for one, since malloc(0) may return null and that would be taken for a failure.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// Blocks come from malloc above, so both the plain and the sized form must be replaced to give
// them back to free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace vorn::testing {
namespace {

// Longer than any string keeps in its own buffer.
constexpr char kLong[] = "a-label-longer-than-a-short-string-holds";

struct AllocationCase {
  const char* what;
  DnsPacket packet;
  // The expected label; its length also decides whether one allocation is allowed.
  std::string label;
};

std::vector<AllocationCase> AllocationCases() {
  const std::string longName = std::string(kLong) + ".local";
  std::vector<AllocationCase> cases;
  cases.push_back({"long labels in the question and owner names",
                   DnsPacket()
                       .Header(kResponseFlags, 1, 1, 0, 1)
                       .Name(std::string(kLong) + "._tcp.local")
                       .U16(kTypePtr)
                       .U16(1)
                       .Pointer(12)
                       .RecordFields(kTypePtr, 6)
                       .Label("dev")
                       .Pointer(12)
                       .Name(longName)
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 0, 0, 1}),
                   "dev"});
  // sizeof kLong counts the terminating zero, which here stands in for the label's length byte: 41
  // + 2 for the pointer = 43 bytes of data. Copying each label as it is met would allocate for the
  // long one, though the result needs only "last".
  cases.push_back({"long PTR labels passed over for a short last one",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 3, 0, 0)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, sizeof kLong + 2)
                       .Label(kLong)
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypePtr, 7)
                       .Label("last")
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 0, 0, 2}),
                   "last"});
  cases.push_back({"a long last label: the result's text",
                   DnsPacket()
                       .Header(kResponseFlags, 0, 2, 0, 0)
                       .Name("_vantrel._tcp.local")
                       .RecordFields(kTypePtr, sizeof kLong + 2)
                       .Label(kLong)
                       .Pointer(12)
                       .Pointer(12)
                       .RecordFields(kTypeA, 4)
                       .Raw({10, 0, 0, 3}),
                   kLong});
  return cases;
}

TEST(ParseResponse, AllocatesOnlyTheResultText) {
  for (const AllocationCase& c : AllocationCases()) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t>& bytes = c.packet.Bytes();
    // An empty string's capacity is the size of its built-in buffer, so the limit follows the
    // standard library in use.
    const std::size_t expected = c.label.size() > std::string().capacity() ? 1 : 0;
    // Reset directly before the call and read directly after it, because the checks below may
    // allocate themselves.
    allocations = 0;
    const std::optional<DiscoveredDevice> parsed = ParseResponse(bytes.data(), bytes.size());
    const std::size_t made = allocations;
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->label, c.label);
    EXPECT_EQ(made, expected);
  }
}

}  // namespace
}  // namespace vorn::testing
