#include "discovery/response_parser.h"

#include <cstring>
#include <string>
#include <string_view>

#include "discovery/byte_cursor.h"
#include "discovery/dns_name.h"
#include "discovery/mdns_query.h"

namespace vorn {
namespace {

constexpr std::size_t kHeaderSize = 12;
// TYPE, CLASS, TTL, RDLENGTH: between a record's owner name and its data.
constexpr std::size_t kRecordFieldsSize = 10;

// What the walk has found so far. The label stays a view into the datagram
// until the walk is over: only the last labelled PTR target's text is kept.
struct Found {
  std::optional<std::uint32_t> address;
  std::string_view label;
};

// Moves past one resource record when it lies whole in the datagram, updating
// what it carries.
bool ReadRecord(ByteCursor& cursor, Found* found) {
  ByteCursor record = cursor;
  const std::uint8_t* fields = nullptr;
  ByteCursor rdata;
  if (!WalkDnsName(record, nullptr) || !record.ReadBytes(kRecordFieldsSize, &fields) ||
      !record.Split(BigEndianU16(fields + 8) /* RDLENGTH */, &rdata)) {
    return false;
  }
  const std::uint16_t type = BigEndianU16(fields);
  if (type == kDnsTypePtr) {
    std::optional<std::string_view> target;
    if (WalkDnsName(rdata, &target) && target) found->label = *target;
  } else if (type == kDnsTypeA) {
    const std::uint8_t* bytes = nullptr;
    if (rdata.ReadBytes(4, &bytes)) {
      std::uint32_t value = 0;
      std::memcpy(&value, bytes, sizeof value);
      found->address = value;
    }
  }
  cursor = record;
  return true;
}

}  // namespace

std::optional<DiscoveredDevice> ParseResponse(const std::uint8_t* data, std::size_t size) {
  ByteCursor cursor(data, size);
  const std::uint8_t* header = nullptr;  // ID, flags, then the four section counts
  if (!cursor.ReadBytes(kHeaderSize, &header) || (BigEndianU16(header + 2) & kDnsFlagResponse) == 0) {
    return std::nullopt;
  }
  const std::uint32_t questions = BigEndianU16(header + 4);
  const std::uint32_t records =
      std::uint32_t{BigEndianU16(header + 6)} + BigEndianU16(header + 8) + BigEndianU16(header + 10);

  for (std::uint32_t i = 0; i < questions; ++i) {
    if (!WalkDnsName(cursor, nullptr) || !cursor.Skip(4) /* QTYPE, QCLASS */) return std::nullopt;
  }

  Found found;
  for (std::uint32_t i = 0; i < records; ++i) {
    if (!ReadRecord(cursor, &found)) break;
  }
  if (!found.address) return std::nullopt;
  // The walk's one copy: the label's text, into the result.
  const std::string_view label = DnsLabelText(found.label);
  return DiscoveredDevice{*found.address, std::string(label.data(), label.size())};
}

}  // namespace vorn
