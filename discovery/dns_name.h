#pragma once
// Stepping over a DNS name in a received message (RFC 1035 layout).

#include <cstddef>
#include <optional>
#include <string>

#include "discovery/byte_cursor.h"

namespace vorn {

// A label's length byte is below 64; a byte of 64 or more starts a two-byte
// compression pointer.
inline constexpr std::size_t kMaxDnsLabelLength = 63;

// Moves `cursor` past the name at its position and returns how many bytes the
// name occupies: a 0 byte ends it, a compression pointer ends it (it is never
// followed), any other byte is a label's length. Returns nothing, and leaves
// the cursor and `firstLabel` as they were, when the name runs past the end.
// When `firstLabel` is given: a name starting with a label stores that label,
// a name that is only the root stores empty text, a name starting with a
// pointer leaves it unchanged.
std::optional<std::size_t> SkipDnsName(ByteCursor& cursor, std::string* firstLabel);

}  // namespace vorn
