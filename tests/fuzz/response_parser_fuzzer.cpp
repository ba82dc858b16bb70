// Any datagram: the parser stays inside it, and what it returns keeps the
// limits of the wire format.

#include <cstddef>
#include <cstdint>
#include <string>

#include "discovery/byte_cursor.h"
#include "discovery/dns_name.h"
#include "discovery/response_parser.h"
#include "tests/support/skip_dns_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto device = vorn::ParseResponse(data, size)) {
    if (device->label.size() > vorn::kMaxDnsLabelLength) __builtin_trap();
  }

  vorn::ByteCursor cursor(data, size);
  std::string label;
  while (const auto occupied = vorn::SkipDnsName(cursor, &label)) {
    if (*occupied == 0 || cursor.Offset() > size || label.size() > vorn::kMaxDnsLabelLength) {
      __builtin_trap();
    }
  }
  return 0;
}
