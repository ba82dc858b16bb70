#pragma once
// Unsigned 32-bit numbers as dialog fields show them: plain decimal digits.
// Portable.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn {

// The number an edit field holds: decimal digits, optionally surrounded by
// blanks (spaces, tabs). No sign, nothing else; nothing beyond 4294967295.
std::optional<std::uint32_t> ParseUnsignedDecimal(std::string_view text);

}  // namespace vorn
