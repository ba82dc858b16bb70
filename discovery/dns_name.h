#pragma once
// Stepping over a DNS name in a received message (RFC 1035 layout).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/byte_cursor.h"

namespace vorn {

// A label's length byte is below 64; a byte of 64 or more starts a two-byte
// compression pointer.
inline constexpr std::size_t kMaxDnsLabelLength = 63;

// Moves `cursor` past the name at its position and returns how many bytes the
// name occupies: a 0 byte ends it, a compression pointer ends it (it is never
// followed), any other byte is a label's length. Returns nothing, and leaves
// the cursor and `firstLabel` as they were, when the name runs past the end.
// When `firstLabel` is given: a name starting with a label stores a view of
// that label's bytes where they were received (valid as long as they are), a
// name that is only the root stores an empty view, a name starting with a
// pointer leaves it unchanged. Copies nothing: the parser walks every name of
// a datagram and keeps the text of one label at most. Inline, for that walk.
inline std::optional<std::size_t> WalkDnsName(ByteCursor& cursor, std::optional<std::string_view>* firstLabel) {
  // The walk indexes the unread bytes itself, each index checked against
  // their count: one check per label rather than one per read.
  ByteCursor unread = cursor;
  const std::size_t available = unread.Remaining();
  const std::uint8_t* bytes = nullptr;
  // Reading all that remains cannot fail; checked all the same.
  if (!unread.ReadBytes(available, &bytes)) return std::nullopt;
  std::size_t at = 0;
  for (;;) {
    if (at >= available) return std::nullopt;
    const std::size_t length = bytes[at];
    if (length == 0) {
      at += 1;
      break;
    }
    if (length > kMaxDnsLabelLength) {
      if (available - at < 2) return std::nullopt;
      at += 2;
      break;
    }
    at += 1 + length;
  }
  // The walk went past the first item, so a first label lies whole within it.
  if (firstLabel != nullptr && bytes[0] <= kMaxDnsLabelLength) {
    firstLabel->emplace(reinterpret_cast<const char*>(bytes) + 1, bytes[0]);
  }
  // Within the unread bytes, as the walk checked.
  if (!cursor.Skip(at)) return std::nullopt;
  return at;
}

// A label is kept as zero-terminated text: a zero byte inside it ends it.
inline std::string_view DnsLabelText(std::string_view label) { return label.substr(0, label.find('\0')); }

}  // namespace vorn
