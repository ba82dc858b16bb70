// Modelled on the way the public-domain C library mjansson/mdns (mdns.h) walks
// a response (an offset into the buffer, a name stepped over label by label, a
// record's ten fixed bytes read in place, the A and PTR data looked at by
// type), but our own code. It is leaner than that library doing the same job:
// no callback per record, and only the PTR target's first label is copied where
// mdns.h copies the whole name. Matching it is the stricter goal.
#include "tests/benchmarks/reference_walker.h"

#include <string.h>

namespace vorn::testing {
namespace {

const size_t kInvalid = (size_t)-1;

uint16_t ReadU16(const uint8_t* at) { return (uint16_t)((at[0] << 8) | at[1]); }

// The offset just past the name at `offset`, or kInvalid when the name runs
// past `size`. A pointer ends the name; it is not followed.
size_t SkipName(const uint8_t* buffer, size_t size, size_t offset) {
  while (offset < size) {
    const size_t length = buffer[offset];
    if (length == 0) return offset + 1;
    if (length > 63) return (size - offset >= 2) ? offset + 2 : kInvalid;
    offset += 1 + length;
  }
  return kInvalid;
}

}  // namespace

int ReferenceWalk(const uint8_t* buffer, size_t size, ReferenceResult* result) {
  result->hasAddress = 0;
  result->labelLength = 0;
  if (size < 12) return 0;
  if ((ReadU16(buffer + 2) & 0x8000) == 0) return 0;
  const size_t questions = ReadU16(buffer + 4);
  const size_t records = (size_t)ReadU16(buffer + 6) + ReadU16(buffer + 8) + ReadU16(buffer + 10);

  size_t offset = 12;
  for (size_t i = 0; i < questions; ++i) {
    offset = SkipName(buffer, size, offset);
    if (offset == kInvalid || size - offset < 4) return 0;
    offset += 4;
  }

  for (size_t i = 0; i < records; ++i) {
    offset = SkipName(buffer, size, offset);
    if (offset == kInvalid || size - offset < 10) break;
    const uint16_t type = ReadU16(buffer + offset);
    const size_t length = ReadU16(buffer + offset + 8);
    offset += 10;
    if (length > size - offset) break;
    if (type == 1 && length >= 4) {
      memcpy(&result->address, buffer + offset, 4);
      result->hasAddress = 1;
    } else if (type == 12) {
      const size_t end = offset + length;
      const size_t first = length > 0 ? buffer[offset] : 64;
      if (first < 64 && SkipName(buffer, end, offset) != kInvalid) {
        memcpy(result->label, buffer + offset + 1, first);
        result->labelLength = first;
      }
    }
    offset += length;
  }
  return result->hasAddress;
}

}  // namespace vorn::testing
