#pragma once
// Datagrams that are no answer at all, as a busy network can carry: the
// Detect tests mix them in between real responses, and each must be dropped
// without ending the search or adding an entry.

#include <cstdint>

#include "tests/discovery/dns_packet_builder.h"

namespace vorn::testing {

struct MalformedDatagrams {
  DnsPacket questionCutShort;   // a 63-byte question label with 2 bytes behind it
  DnsPacket recordsNotThere;    // claims records in every section, carries none
  DnsPacket headerCutShort;     // one byte, QR set
};

// `claimedPerSection`: how many answer, authority and additional records the
// empty response claims.
inline MalformedDatagrams Malformed(std::uint16_t claimedPerSection) {
  MalformedDatagrams datagrams;
  datagrams.questionCutShort.Header(kResponseFlags, 1, 0, 0, 0).Raw({63, 'x', 'y'});
  datagrams.recordsNotThere.Header(kResponseFlags, 0, claimedPerSection, claimedPerSection,
                                   claimedPerSection);
  datagrams.headerCutShort.Raw({0x80});
  return datagrams;
}

}  // namespace vorn::testing
