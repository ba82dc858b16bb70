#include "discovery/response_parser.h"

#include <cstring>

#include "discovery/byte_cursor.h"
#include "discovery/dns_name.h"
#include "discovery/mdns_query.h"

namespace vorn {
namespace {

struct Header {
  std::uint16_t flags = 0;
  std::uint32_t questions = 0;
  std::uint32_t records = 0;
};

bool ReadHeader(ByteCursor& cursor, Header* header) {
  std::uint16_t identifier = 0, flags = 0, qd = 0, an = 0, ns = 0, ar = 0;
  if (!cursor.ReadU16(&identifier) || !cursor.ReadU16(&flags) || !cursor.ReadU16(&qd) ||
      !cursor.ReadU16(&an) || !cursor.ReadU16(&ns) || !cursor.ReadU16(&ar)) {
    return false;
  }
  header->flags = flags;
  header->questions = qd;
  header->records = std::uint32_t{an} + ns + ar;
  return true;
}

// Moves past one resource record when it lies whole in the datagram, updating
// the address and label it carries.
bool ReadRecord(ByteCursor& cursor, std::optional<std::uint32_t>* address, std::string* label) {
  ByteCursor record = cursor;
  std::uint16_t type = 0, rdlength = 0;
  ByteCursor rdata;
  if (!SkipDnsName(record, nullptr) || !record.ReadU16(&type) ||
      !record.Skip(6) /* CLASS, TTL */ || !record.ReadU16(&rdlength) ||
      !record.Split(rdlength, &rdata)) {
    return false;
  }
  if (type == kDnsTypePtr) {
    SkipDnsName(rdata, label);
  } else if (type == kDnsTypeA) {
    const std::uint8_t* bytes = nullptr;
    if (rdata.ReadBytes(4, &bytes)) {
      std::uint32_t value = 0;
      std::memcpy(&value, bytes, sizeof value);
      *address = value;
    }
  }
  cursor = record;
  return true;
}

}  // namespace

std::optional<DiscoveredDevice> ParseResponse(const std::uint8_t* data, std::size_t size) {
  ByteCursor cursor(data, size);
  Header header;
  if (!ReadHeader(cursor, &header) || (header.flags & kDnsFlagResponse) == 0) return std::nullopt;

  for (std::uint32_t i = 0; i < header.questions; ++i) {
    if (!SkipDnsName(cursor, nullptr) || !cursor.Skip(4) /* QTYPE, QCLASS */) return std::nullopt;
  }

  std::optional<std::uint32_t> address;
  std::string label;
  for (std::uint32_t i = 0; i < header.records; ++i) {
    if (!ReadRecord(cursor, &address, &label)) break;
  }
  if (!address) return std::nullopt;
  return DiscoveredDevice{*address, std::move(label)};
}

}  // namespace vorn
