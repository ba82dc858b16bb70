/*
 * Writes one DNS question into a byte buffer in wire order: header, name, type and class, with
 * each 16-bit field high byte first.
 */
#include "discovery/mdns_query.h"

namespace vorn {
namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void PutLabel(std::vector<std::uint8_t>& out, std::string_view prefix, std::string_view text) {
  // The length covers prefix and text together: "_" and "vantrel" give 8.
  out.push_back(static_cast<std::uint8_t>(prefix.size() + text.size()));
  out.insert(out.end(), prefix.begin(), prefix.end());
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildQuery(std::string_view serviceWord) {
  // One character more would make a label of 64 bytes, and a length byte of 64 no longer reads as
  // a label.
  if (serviceWord.size() > kMaxServiceWordLength) return std::nullopt;
  std::vector<std::uint8_t> query;
  // Header 12, service label 2 plus the word, "_tcp" 5, "local" 6, root 1, type and class 4: the
  // word plus 30.
  query.reserve(serviceWord.size() + 30);
  PutU16(query, kQueryIdentifier);
  PutU16(query, 0);  // flags: a standard query
  PutU16(query, 1);  // QDCOUNT
  PutU16(query, 0);  // ANCOUNT
  PutU16(query, 0);  // NSCOUNT
  PutU16(query, 0);  // ARCOUNT
  PutLabel(query, "_", serviceWord);
  PutLabel(query, "", "_tcp");
  PutLabel(query, "", "local");
  query.push_back(0);  // root
  PutU16(query, kDnsTypePtr);
  PutU16(query, 1);  // class IN, unicast-response bit clear
  return query;
}

}  // namespace vorn
