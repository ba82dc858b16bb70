#pragma once
// The yardstick for the parser's instruction count: a plain C-style walk over a
// response that extracts what ParseResponse does (the last A record's address,
// the first label of the last PTR target). Written for this comparison, not
// taken from any library.

#include <stddef.h>
#include <stdint.h>

namespace vorn::testing {

struct ReferenceResult {
  int hasAddress;
  uint32_t address;  // as the datagram carried it, like DiscoveredDevice::address
  char label[64];
  size_t labelLength;
};

// Non-zero when the response carried an address. Bounds-checked against
// `size`; on malformed input it need not agree with ParseResponse in every
// corner, only on the benchmark corpus (the driver checks that).
int ReferenceWalk(const uint8_t* buffer, size_t size, ReferenceResult* result);

}  // namespace vorn::testing
