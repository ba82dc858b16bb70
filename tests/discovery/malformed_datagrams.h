#pragma once
// Datagrams that are no answer at all, as a busy network can carry: the
// Detect tests mix them in between real responses, and each must be dropped
// without ending the search or adding an entry.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tests/discovery/dns_packet_builder.h"

namespace vorn::testing {

struct MalformedDatagrams {
  DnsPacket questionCutShort;  // a 63-byte question label with 2 bytes behind it
  DnsPacket recordsNotThere;   // claims records in every section, carries none
  DnsPacket headerCutShort;    // one byte, QR set
};

// `claimedPerSection`: how many answer, authority and additional records the
// empty response claims.
inline MalformedDatagrams Malformed(std::uint16_t claimedPerSection) {
  MalformedDatagrams datagrams;
  datagrams.questionCutShort.Header(kResponseFlags, 1, 0, 0, 0).Raw({63, 'x', 'y'});
  datagrams.recordsNotThere.Header(kResponseFlags, 0, claimedPerSection, claimedPerSection, claimedPerSection);
  datagrams.headerCutShort.Raw({0x80});
  return datagrams;
}

// The responses in their order with the three malformed datagrams mixed in:
// one after each of the first three responses.
inline std::vector<DnsPacket> WithMalformedBetween(const std::vector<DnsPacket>& responses,
                                                   std::uint16_t claimedPerSection) {
  const MalformedDatagrams malformed = Malformed(claimedPerSection);
  const DnsPacket* between[] = {&malformed.questionCutShort, &malformed.recordsNotThere, &malformed.headerCutShort};
  std::vector<DnsPacket> datagrams;
  for (std::size_t i = 0; i < responses.size(); ++i) {
    datagrams.push_back(responses[i]);
    if (i < std::size(between)) datagrams.push_back(*between[i]);
  }
  return datagrams;
}

}  // namespace vorn::testing
