/*
 * Parses a dotted address in one pass over its four parts and words a refusal from the result of
 * that same parser.
 */
#include "settings/dotted_ipv4.h"

#include <cstring>

namespace vorn {

std::optional<std::uint32_t> ParseDottedIPv4(std::string_view text) {
  std::uint8_t parts[4] = {};
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part != 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    const std::size_t start = at;
    unsigned value = 0;
    // Three digits at most keep value at 999 or less; in "1234" the 4 is left over and fails the
    // next dot or end test.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
    }
    const std::size_t digits = at - start;
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
    parts[part] = static_cast<std::uint8_t>(value);
  }
  // A fourth digit in a part, or anything after the last part.
  if (at != text.size()) return std::nullopt;
  std::uint32_t address = 0;
  // Copying bytes keeps the first part at the lowest address on any machine: parts 1, 2, 3, 4 lie
  // in memory in that order.
  std::memcpy(&address, parts, sizeof address);
  return address;
}

std::optional<std::string> DottedIPv4Problem(std::string_view text) {
  if (ParseDottedIPv4(text)) return std::nullopt;
  return "\"" + std::string(text) + "\" is not a dotted IPv4 address (" + kDottedIPv4Rule + ")";
}

}  // namespace vorn
